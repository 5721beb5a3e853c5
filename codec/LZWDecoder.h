// The GIF variant of LZW, decoding one frame's table-based image data into a
// buffer of colour indices. Usable on its own: it needs only a stream, a buffer
// and a place to send warnings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "codec/GIFError.h"
#include "platform/core/Stream.h"

class ELZWCodeSize : public GIFException {
    using GIFException::GIFException;
};

using TLZWWarning = std::function<void(const std::string& message)>;

// Reads the minimum code size byte and the data sub-blocks at the stream's
// position and writes width x height indices (rows in display order; interlaced
// data is put into its rows). Pixels the data does not reach get the fill value,
// also when decoding fails. Raises
// GIFException for a minimum code size above 11, a circular table entry, or a
// sub-block that cannot be read in full; reports lesser damage through warn.
void DecodeLZWImage(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced, std::uint8_t fill,
                    const TLZWWarning& warn);

// The decoder's state for one frame. NextIndex is the step-by-step definition;
// FillRun delivers the same values many at a time.
class TLZWDecoder {
public:
    static constexpr int kTableSize = 4096;
    static constexpr int kStackSize = 8192;
    static constexpr int kMaxMinCodeSize = 11;
    // The string table lives in storage kept per thread between frames; its literal
    // slots are set up once per frame, since adding entries never touches them.
    struct TTables;
    // A code's string as packed into one word: see stringOf_.
    using TPacked = std::uint64_t;

    // fill: what FillRun writes where the data does not reach.
    TLZWDecoder(TStream& stream, int minCodeSize, std::uint8_t fill, const TLZWWarning& warn);
    ~TLZWDecoder();
    TLZWDecoder(const TLZWDecoder&) = delete;
    TLZWDecoder& operator=(const TLZWDecoder&) = delete;

    // The next index, -1 when the data has run out, -2 at the end code.
    int NextIndex();
    // Writes up to count indices to out; answers how many before a negative value.
    // The rest of out[0, count) gets the fill value.
    int FillRun(std::uint8_t* out, int count);

private:
    int Expand();
    int ExpandValue(int code);
    int ExpandSpecial(int code);
    void AddEntry();
    int DrainStack(std::uint8_t* out, int count);
    int TakeCode(int width);
    bool Refill();
    void ResetTable();
    void SkipToTerminator();
    void StackOverflow();
    // Prefix and suffix as the table defines them: slots not filled since the last
    // clear read as 0.
    int PrefixOf(int code) const;
    int SuffixOf(int code) const;

    TStream& stream_;
    const TLZWWarning& warn_;
    int minCodeSize_;
    std::uint8_t fill_;
    int clearCode_;
    int endCode_;
    int codeWidth_;
    int widthLimit_;
    int nextFree_;
    int firstIndex_ = 0;
    int priorCode_ = 0;
    int stackTop_ = 0;
    int windowBytes_ = 2;
    int bitPos_ = 0;
    int bitEnd_ = 0;
    bool terminatorRead_ = false;
    bool clearPending_ = true;
    // Set when an entry names a prefix at or above its own slot (damaged data only);
    // until the next clear, lengths can no longer be trusted and the stack is used.
    bool irregular_ = false;
    TTables* tables_;
    bool ownTables_ = false;
    // Per code: prefix (bits 0-11) | last index (bits 12-19) | length (bits 20-31).
    std::uint32_t* linkOf_;
    // Per code: the first indices of its string in all bytes but the top one,
    // lowest first, and in the top byte its length when they hold it all, one more
    // for longer strings, 255 for the clear and end codes. A short string is thereby
    // written with one store.
    TPacked* stringOf_;
    std::uint8_t indexStack_[kStackSize];
    // 258 bytes: two carried over from the previous sub-block, then up to 255 new
    // ones, plus padding so that a code can be fetched with one 4-byte load.
    std::uint8_t byteWindow_[258 + 6];
};
