// Every place where the reader and the decoder accept what a strict reader would
// refuse, by name. Each entry is decided at exactly one place in the code, which
// names it; one with a warning is reported by name (the decoder's through its
// TLZWWarning), and the picture turns it into its text (TGIFImage::ReportLeniency).
// The tests in tests/gif/LeniencyTests.cpp show each one on a small file. Peers: giflib, the
// browsers' decoders, Wuffs and the image libraries of desktop toolkits.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Each enumerator's implicit value, from 0 for PrefixBeforeSignature to 26 for DataAfterFullFrame,
// is also its row number in kLeniencies. Lookups rest on that, so a new case goes in at the same
// position in both lists, and reordering one means reordering the other. The group headings have
// no effect on the numbering.
enum class TLeniency {
    // The container
    PrefixBeforeSignature,
    SignatureCaseAndVersion,
    // A zero byte also ends a chain of data sub-blocks. Skipping a chain consumes one terminator,
    // so a second zero lands where the next introducer is due.
    ZeroBytesBetweenBlocks,
    UnknownBlockType,
    // This covers only a stream that stops on a block boundary. A stop inside a block belongs to
    // DamageAfterFirstFrame or to one of the image data cases.
    MissingTrailer,
    JunkAfterTrailer,
    // The table's Warning is empty here although a warning is given: its text is the message of
    // the error that was caught, which differs from case to case.
    DamageAfterFirstFrame,
    ExtensionsWithoutImage,
    FrameWithoutSize,
    // The size setters do hold frames to the screen. With a frame at left 90 and width 20 on a
    // screen 100 wide, SetPictureWidth raises an error for any value below 110.
    FrameOutsideScreen,
    // Extension blocks
    InvalidExtensionIntroducer,
    UnknownExtension,
    // The block's data is four bytes: flags, two for the delay, then the transparent index. If
    // three arrive, the flags and delay count while the index keeps its initial value.
    ShortGraphicControl,
    // The usual 11 bytes are an eight-byte identifier followed by a three-byte authentication
    // code.
    ApplicationBlockSize,
    // An identifier of 9, for example, counts as 1, since 9 & 7 is 1.
    NetscapeSubBlockKind,
    // ReadDataSubBlocks shows the rule: a failed TryReadByte ends its loop just as a zero length
    // does, whereas a stream ending inside a sub-block makes ReadExact raise an error.
    SubBlocksEndWithStream,
    // Image data
    MinCodeSizeAbove11,
    // With size 1 the clear code is 2, the end code 3 and the first free slot 4, which already
    // needs three bits. That is why the width has to grow sooner than it does for sizes from 2 up.
    MinCodeSizeBelow2,
    // Codes must therefore be assembled across block borders. A 12-bit code that starts at the
    // last bit of a byte touches three bytes, which may be three sub-blocks of length 1.
    ShortSubBlocks,
    // The length byte was read but its bytes are not all there: 200 announced with 50 left gives
    // 50 bytes to decode. If the stream stops where the length byte itself is due,
    // StreamEndsInImageData applies instead.
    SubBlockBeyondStream,
    // What separates this from SubBlocksEndWithStream is whether pixels are still missing, so the
    // decision needs the count of pixels written and not just the stream's position.
    StreamEndsInImageData,
    // Here the chain's terminator is present and only the codes run out; a stream that runs out is
    // StreamEndsInImageData.
    DataEndsEarly,
    // If slot 300 is the next free one, code 310 is taken as 300. With a prior string of 5 7, it
    // yields 5 7 5.
    CodeBeyondNextFree,
    // EncodeLZWImage does not rely on this: at the first new string after its table fills, it
    // sends a clear code and starts over.
    FullTableWithoutClear,
    // With a minimum code size of 8 the end code is 257, so right after a clear code it yields
    // index 1, its low eight bits, and does not end the frame.
    CodeAfterClearAsIndex,
    // A string is expanded by following each entry to its prefix until a literal is reached; a
    // cycle never reaches one, so it has to be detected for the decoder to stop.
    CircularEntry,
    DataAfterFullFrame,
};

// Rows are filled by position, and the last three fields share one type, so swapping two texts
// still compiles. The views own nothing; they stay valid because the rows are built from string
// literals.
struct TLeniencyEntry {
    // Must equal the row's own position in kLeniencies, which LenienciesInOrder checks.
    TLeniency Id;
    // Identifies the case where the warning cannot: ShortGraphicControl, SubBlockBeyondStream and
    // StreamEndsInImageData all report "Premature end of data".
    std::string_view Name;
    // The warning reported when it happens (severity 1), or empty for none.
    std::string_view Warning;
    // What is accepted, what this program does with it, and what peers do.
    std::string_view Description;
};

// The array's size is deduced from the rows, so a forgotten row shortens the table without an
// error here; LenienciesInOrder catches it.
inline constexpr std::array kLeniencies{
    TLeniencyEntry{TLeniency::PrefixBeforeSignature, "PrefixBeforeSignature", "",
                   "Four bytes before the \"GIF\" signature (as some tools wrote a length or a type word there) are "
                   "passed over when the signature is not at the start; more or fewer are refused. Most peers "
                   "refuse any prefix; this is kept for files made by those older tools."},
    TLeniencyEntry{TLeniency::SignatureCaseAndVersion, "SignatureCaseAndVersion", "",
                   "The signature is compared without regard to letter case, and the three version bytes are not "
                   "examined: a \"gif87a\" or \"GIF90z\" file is read like any other. Strict readers ask for \"GIF\" "
                   "followed by \"87a\" or \"89a\"; many peers look at \"GIF\" only and read 89a features in "
                   "87a files too."},
    TLeniencyEntry{TLeniency::ZeroBytesBetweenBlocks, "ZeroBytesBetweenBlocks", "",
                   "Zero bytes where a block introducer is expected (a stray terminator after a frame or an "
                   "extension) are passed over. Several peers skip them too; strict readers treat them as an "
                   "unknown block."},
    TLeniencyEntry{TLeniency::UnknownBlockType, "UnknownBlockType", "Unknown GIF block type",
                   "A byte that introduces no known block ends the frames with a warning; what was read before it "
                   "is kept, and the trailer check then warns about the same byte. Browsers likewise stop there and "
                   "show what they have; giflib reports an error for the file."},
    TLeniencyEntry{TLeniency::MissingTrailer, "MissingTrailer", "",
                   "A stream that ends after a complete block, without the trailer byte, is a complete picture: no "
                   "warning. Browsers and most viewers show such files normally; giflib reports a read error after "
                   "the last frame."},
    TLeniencyEntry{TLeniency::JunkAfterTrailer, "JunkAfterTrailer", "",
                   "Bytes after the trailer are not read; the stream is left just after the trailer. Every common "
                   "peer stops at the trailer as well."},
    TLeniencyEntry{TLeniency::DamageAfterFirstFrame, "DamageAfterFirstFrame", "",
                   "An error inside a frame other than the first (a block cut short, an unreadable extension) ends "
                   "the picture there: the frames before it are kept and the error's message becomes a warning. "
                   "With no frame before it, the load fails. Browsers keep the frames decoded so far as well; "
                   "giflib's whole-file read fails."},
    TLeniencyEntry{TLeniency::ExtensionsWithoutImage, "ExtensionsWithoutImage", "",
                   "Extensions that no image follows (before the trailer, or at the stream's end) are kept as a "
                   "frame of extensions only, so that they are written back. An introducer cut off from its label "
                   "leaves nothing and is dropped. Peers keep such trailing extensions as loose blocks or drop them."},
    TLeniencyEntry{TLeniency::FrameWithoutSize, "FrameWithoutSize", "Image exceeds Logical Screen size",
                   "A frame whose descriptor gives a width or height of 0 is taken to cover the logical screen, with "
                   "a warning; its data is decoded at that size. Some peers drop such frames, others keep them as "
                   "empty."},
    TLeniencyEntry{TLeniency::FrameOutsideScreen, "FrameOutsideScreen", "",
                   "A frame reaching beyond the logical screen is read as its descriptor gives it, without a "
                   "warning, and the screen keeps its size. (Only setting a frame's "
                   "rectangle through the model widens the screen, with warnings.) Browsers either grow the canvas "
                   "to the first frame or clip frames to the screen; none refuses the file."},
    TLeniencyEntry{TLeniency::InvalidExtensionIntroducer, "InvalidExtensionIntroducer", "Invalid extension introducer",
                   "Among a frame's extensions, a byte that is neither an extension introducer, an image separator "
                   "nor the trailer ends the extensions with a warning; the frame reader goes on at that byte. "
                   "Strict readers stop with an error there."},
    TLeniencyEntry{TLeniency::UnknownExtension, "UnknownExtension", "Unknown extension type",
                   "An extension label no class is registered for is kept as raw data sub-blocks, with a warning, "
                   "and written back as it stands. The format asks decoders to skip unknown extensions; peers skip "
                   "them silently."},
    TLeniencyEntry{TLeniency::ShortGraphicControl, "ShortGraphicControl", "Premature end of data",
                   "A graphic control extension cut short by the stream's end keeps the bytes that arrived over the "
                   "initial values, with a warning, so that the delay and disposal of a cut-off file still count. "
                   "Strict readers refuse the block."},
    TLeniencyEntry{TLeniency::ApplicationBlockSize, "ApplicationBlockSize",
                   "Unsupported Application Extension block size",
                   "An application extension whose first block is not 11 bytes long (10 is read as 11 without the "
                   "last byte) is kept with a warning, its identifier taken as far as the block holds it. Peers "
                   "skip such blocks as unknown."},
    TLeniencyEntry{TLeniency::NetscapeSubBlockKind, "NetscapeSubBlockKind", "",
                   "In a looping extension only the low three bits of a sub-block's identifier count, and "
                   "sub-blocks of other kinds are passed over. Browsers look for identifier 1 alone."},
    TLeniencyEntry{TLeniency::SubBlocksEndWithStream, "SubBlocksEndWithStream", "",
                   "A chain of data sub-blocks that the stream ends where a length byte is due ends there, as a "
                   "terminator would, without a warning, when nothing is missing for it: an extension's data, or a "
                   "frame's image data once every pixel is written. (Image data cut before that is "
                   "StreamEndsInImageData.) Peers treat it as a truncated file and keep what they have."},
    TLeniencyEntry{TLeniency::MinCodeSizeAbove11, "MinCodeSizeAbove11", "Invalid LZW minimum code size",
                   "A minimum code size above 11 would need codes wider than 12 bits: the frame's data is passed "
                   "over up to its terminator and the frame is dropped with a warning; the frames after it are "
                   "read. giflib refuses sizes above 8, browsers above 11; Wuffs refuses sizes above 8."},
    TLeniencyEntry{TLeniency::MinCodeSizeBelow2, "MinCodeSizeBelow2", "",
                   "Minimum code sizes 0 and 1 (the format asks for at least 2) are decoded: codes start at 1 or 2 "
                   "bits plus one and grow one bit early, right after the first code following a clear code, as "
                   "the encoders that write them expect and as other decoders do."},
    TLeniencyEntry{TLeniency::ShortSubBlocks, "ShortSubBlocks", "",
                   "Image data sub-blocks may have any length from 1 to 255 anywhere in the chain, and a code may "
                   "straddle several of them. Every common peer reads the data as one bit stream likewise."},
    TLeniencyEntry{TLeniency::SubBlockBeyondStream, "SubBlockBeyondStream", "Premature end of data",
                   "An image data sub-block announcing more bytes than the stream holds is cut to what is there, "
                   "with a warning, and decoded, so that a truncated file shows what it carries. Browsers decode "
                   "truncated data as far as it goes too; giflib fails the frame."},
    TLeniencyEntry{TLeniency::StreamEndsInImageData, "StreamEndsInImageData", "Premature end of data",
                   "A stream that ends inside a frame's image data before its last pixel, on whatever byte (where "
                   "a sub-block's length is due, or before the minimum code size), ends the data there with a "
                   "warning, once per frame; the pixels not reached keep the fill value and the frame is kept, so "
                   "that a truncated file shows what it carries and never passes as whole. Browsers show such a "
                   "frame as far as it goes; giflib fails it."},
    TLeniencyEntry{TLeniency::DataEndsEarly, "DataEndsEarly", "Decoder bit buffer under-run",
                   "Image data that reaches its terminator without an end code, or inside a code, before the frame "
                   "is full leaves the remaining pixels at the fill value (the transparent index when there is "
                   "one, else 0), with one warning. Browsers show the missing pixels as transparent; giflib "
                   "fails the frame."},
    TLeniencyEntry{TLeniency::CodeBeyondNextFree, "CodeBeyondNextFree", "",
                   "A code above the next free table slot is read as that slot (the prior string followed by its "
                   "own first index), without a warning. giflib and Wuffs refuse such data as corrupt; some "
                   "browsers end the frame there."},
    TLeniencyEntry{TLeniency::FullTableWithoutClear, "FullTableWithoutClear", "",
                   "Once the table's 4096 slots are filled, codes go on at 12 bits without adding entries until a "
                   "clear code (a deferred clear). The format allows it and every common peer decodes it; a few "
                   "old decoders did not."},
    TLeniencyEntry{TLeniency::CodeAfterClearAsIndex, "CodeAfterClearAsIndex", "",
                   "Whatever code follows a clear code, even the end code or an unfilled slot, is delivered as an "
                   "index (its low eight bits), as the first code after a clear always is; runs of clear codes act "
                   "as one. Stricter decoders end the frame at an end code there and refuse other non-literals."},
    TLeniencyEntry{TLeniency::CircularEntry, "CircularEntry", "Circular decoder table entry",
                   "Data whose table entries would expand without end (an entry that names itself or a longer "
                   "cycle, possible only in damaged data) ends the frame like data that ends early, with a "
                   "warning; pixels decoded before it are kept and the frames after it are read. Peers either "
                   "fail the frame or cannot build such entries at all."},
    TLeniencyEntry{TLeniency::DataAfterFullFrame, "DataAfterFullFrame", "",
                   "Codes left once every pixel of the frame is written (beyond the end code too) are passed over "
                   "up to the frame's terminator without a warning. Peers ignore surplus data likewise."},
};

// The table lists every leniency once, in the enumeration's order.
consteval bool LenienciesInOrder() {
    // Finds swapped, repeated or skipped rows. Leaving out UnknownBlockType, for example, would
    // put MissingTrailer, value 4, at position 3.
    for (std::size_t i = 0; i < kLeniencies.size(); ++i)
        if (static_cast<std::size_t>(kLeniencies[i].Id) != i) return false;
    // The loop alone would accept a table whose last rows are missing, so the size is compared
    // too: 26 + 1 = 27 rows. This names the last enumerator. One appended after DataAfterFullFrame
    // must take its place here, or a missing row for it would go unnoticed.
    return kLeniencies.size() == static_cast<std::size_t>(TLeniency::DataAfterFullFrame) + 1;
}
// Runs during compilation, so a mismatch between enumeration and table stops the build and costs
// nothing at run time.
static_assert(LenienciesInOrder());

// A direct index without a range check, so the argument must be one of the enumerators, not a
// number cast to the type. The reference points into the constant table and stays valid for the
// whole run.
constexpr const TLeniencyEntry& LeniencyEntry(TLeniency leniency) {
    return kLeniencies[static_cast<std::size_t>(leniency)];
}

// The warning a leniency reports.
inline std::string LeniencyWarning(TLeniency leniency) {
    // Returns an owned copy for callers that need a std::string. An empty result means the table
    // holds no fixed text, which for DamageAfterFirstFrame does not mean that nothing is reported.
    return std::string(LeniencyEntry(leniency).Warning);
}
