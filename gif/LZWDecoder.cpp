// LZW decoding of GIF image data.
//
// Bytes read, from the stream's position:
//   1 byte        minimum code size (0 to 11; more is refused)
//   n x (1 + L)   data sub-blocks: length L (1..255), then L bytes of codes, LSB first
//   1 byte        0, the terminator
//
// Codes start at minimum code size + 1 bits and grow to 12. Decoding behaves as if
// the data began with a clear code. Tolerances, each decided at one place below:
//   - data that ends without an end code leaves the remaining pixels as they were;
//   - a sub-block longer than the stream is cut to what the stream holds;
//   - a code beyond the next free slot is read as the slot being defined;
//   - codes after a full table are decoded at 12 bits without adding entries.
#include "gif/LZWDecoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gif/GIFImage.h"
#include "gif/StreamPrimitives.h"

static_assert(std::endian::native == std::endian::little, "codes are fetched with little-endian loads");

struct TLZWDecoder::TTables {
    std::uint16_t PrefixOf[kTableSize];
    std::uint8_t SuffixOf[kTableSize];
    std::uint16_t LengthOf[kTableSize];
    std::uint64_t StringOf[kTableSize];
    // Slots from here on may differ from their cleared state (unknown at first).
    int DirtyEnd = kTableSize;
    bool InUse = false;
};

namespace {
thread_local std::unique_ptr<TLZWDecoder::TTables> spareTables;
}  // namespace

TLZWDecoder::~TLZWDecoder() {
    tables_->DirtyEnd = std::max(tables_->DirtyEnd, nextFree_);
    tables_->InUse = false;
    if (ownTables_) delete tables_;
}

TLZWDecoder::TLZWDecoder(TStream& stream, int minCodeSize, std::uint8_t fill, const TLZWWarning& warn)
    : stream_(stream),
      warn_(warn),
      minCodeSize_(minCodeSize),
      fill_(fill),
      clearCode_(1 << minCodeSize),
      endCode_(clearCode_ + 1),
      codeWidth_(minCodeSize + 1),
      widthLimit_(2 * clearCode_),
      nextFree_(clearCode_ + 2) {
    std::memset(byteWindow_, 0, sizeof byteWindow_);
    // A warning handler may load another picture while this one decodes: that
    // nested decoder gets tables of its own.
    if (!spareTables) spareTables = std::make_unique<TTables>();
    if (spareTables->InUse) {
        tables_ = new TTables;
        ownTables_ = true;
    } else {
        tables_ = spareTables.get();
    }
    tables_->InUse = true;
    prefixOf_ = tables_->PrefixOf;
    suffixOf_ = tables_->SuffixOf;
    lengthOf_ = tables_->LengthOf;
    stringOf_ = tables_->StringOf;
}

void TLZWDecoder::ResetTable() {
    for (int code = 0; code < clearCode_; ++code) {
        prefixOf_[code] = 0;
        suffixOf_[code] = static_cast<std::uint8_t>(code);
        lengthOf_[code] = 1;
        stringOf_[code] = static_cast<std::uint8_t>(code);
    }
    // Every slot from the clear code on reads as empty: prefix 0, suffix 0, which
    // expands to two indices (its suffix 0, then literal 0). Slots beyond those ever
    // touched are empty already.
    const int dirtyEnd = std::max(tables_->DirtyEnd, nextFree_);
    if (dirtyEnd > clearCode_) {
        const std::size_t n = static_cast<std::size_t>(dirtyEnd - clearCode_);
        std::memset(prefixOf_ + clearCode_, 0, sizeof(prefixOf_[0]) * n);
        std::memset(suffixOf_ + clearCode_, 0, sizeof(suffixOf_[0]) * n);
        std::fill(lengthOf_ + clearCode_, lengthOf_ + dirtyEnd, std::uint16_t{2});
        std::fill(stringOf_ + clearCode_, stringOf_ + dirtyEnd, std::uint64_t{0});
    }
    // Below the clear code the slots hold literals, which a smaller clear code
    // would have to empty again.
    tables_->DirtyEnd = clearCode_;
    irregular_ = false;
    codeWidth_ = minCodeSize_ + 1;
    widthLimit_ = 2 * clearCode_;
    nextFree_ = clearCode_ + 2;
    stackTop_ = 0;
}

// The terminator was met before the last pixel: the frame's data has ended.
bool TLZWDecoder::Refill() {
    if (terminatorRead_) {
        if (bitPos_ >= bitEnd_) warn_("Decoder bit buffer under-run");
        return false;
    }
    byteWindow_[0] = byteWindow_[windowBytes_ - 2];
    byteWindow_[1] = byteWindow_[windowBytes_ - 1];
    std::uint8_t length = 0;
    if (!TryReadByte(stream_, length)) return false;
    if (length == 0) {
        terminatorRead_ = true;
    } else {
        // Tolerated: a sub-block announcing more than the stream holds is cut to
        // what is there, so a truncated file still shows what it carries.
        const std::int64_t left = stream_.Size() - stream_.Position();
        if (length > left) {
            warn_("Premature end of data");
            length = static_cast<std::uint8_t>(left);
        }
        if (length != 0) ReadExact(stream_, byteWindow_ + 2, length);
    }
    windowBytes_ = length + 2;
    bitPos_ = bitPos_ - bitEnd_ + 16;
    bitEnd_ = windowBytes_ * 8;
    return true;
}

int TLZWDecoder::TakeCode(int width) {
    if (clearPending_) {
        clearPending_ = false;
        return clearCode_;
    }
    // Refills also when the code would end exactly at the last valid bit; after a
    // refill the code is taken without a second test (it may use stale bytes).
    if (bitPos_ + width >= bitEnd_ && !Refill()) return -1;
    std::uint32_t bits;
    std::memcpy(&bits, byteWindow_ + (bitPos_ >> 3), sizeof bits);
    const int code = static_cast<int>((bits >> (bitPos_ & 7)) & ((1u << width) - 1));
    bitPos_ += width;
    return code;
}

void TLZWDecoder::SkipToTerminator() {
    std::uint8_t length = 0;
    while (TryReadByte(stream_, length) && length != 0) stream_.Seek(length, TSeekOrigin::Current);
    terminatorRead_ = true;
}

// An expansion longer than the stack can only come from a cycle in the table.
void TLZWDecoder::StackOverflow() {
    RaiseGIFError("Circular decoder table entry");
}

// Clear and end codes. Answers a negative value or leaves one index on the stack.
int TLZWDecoder::ExpandSpecial(int code) {
    if (code == clearCode_) {
        ResetTable();
        do code = TakeCode(codeWidth_);
        while (code == clearCode_);
        // Tolerated: whatever follows a clear code, the end code included, is
        // delivered as an index, as the first code after a clear always is.
        if (code < 0) return code;
        firstIndex_ = priorCode_ = code;
        indexStack_[stackTop_++] = static_cast<std::uint8_t>(code);
        return code;
    }
    if (!terminatorRead_) SkipToTerminator();
    return -2;
}

void TLZWDecoder::AddEntry() {
    // Tolerated: once the table is full, codes go on at 12 bits until a clear code.
    if (nextFree_ >= kTableSize) return;
    if (priorCode_ >= nextFree_) irregular_ = true;
    prefixOf_[nextFree_] = static_cast<std::uint16_t>(priorCode_);
    suffixOf_[nextFree_] = static_cast<std::uint8_t>(firstIndex_);
    const int priorLength = lengthOf_[priorCode_];
    lengthOf_[nextFree_] = static_cast<std::uint16_t>(priorLength + 1);
    stringOf_[nextFree_] =
        priorLength < 8 ? stringOf_[priorCode_] | (std::uint64_t{suffixOf_[nextFree_]} << (8 * priorLength)) : 0;
    ++nextFree_;
    if (nextFree_ >= widthLimit_ && widthLimit_ < kTableSize) {
        widthLimit_ *= 2;
        ++codeWidth_;
    }
}

// Reads one code and pushes its expansion (first index on top). Called only with
// an empty stack.
int TLZWDecoder::Expand() {
    const int code = TakeCode(codeWidth_);
    if (code < 0) return code;
    return ExpandValue(code);
}

int TLZWDecoder::ExpandValue(int code) {
    if (code == clearCode_ || code == endCode_) return ExpandSpecial(code);
    const int incoming = code;
    int top = stackTop_;
    // Tolerated: a code beyond the next free slot is taken as the slot being defined.
    if (code >= nextFree_) {
        indexStack_[top++] = static_cast<std::uint8_t>(firstIndex_);
        code = priorCode_;
    }
    while (code >= clearCode_) {
        if (top >= kStackSize) StackOverflow();
        indexStack_[top++] = suffixOf_[code];
        if (prefixOf_[code] == code) StackOverflow();
        code = prefixOf_[code];
    }
    if (top >= kStackSize) StackOverflow();
    firstIndex_ = suffixOf_[code];
    indexStack_[top++] = static_cast<std::uint8_t>(firstIndex_);
    stackTop_ = top;
    AddEntry();
    priorCode_ = incoming;
    return 0;
}

int TLZWDecoder::NextIndex() {
    if (stackTop_ == 0) {
        const int result = Expand();
        if (result < 0) return result;
    }
    return indexStack_[--stackTop_];
}

int TLZWDecoder::DrainStack(std::uint8_t* out, int count) {
    const int take = std::min(stackTop_, count);
    const std::uint8_t* from = indexStack_ + stackTop_;
    for (int i = 0; i < take; ++i) out[i] = *--from;
    stackTop_ -= take;
    return take;
}

// The same values as NextIndex, many at a time. Codes of a well-formed table are
// written straight into place, back to front along their prefix chain; clear and
// end codes, damaged tables and strings that do not fit go through the stack, so
// that every stopping point is the one the step-by-step definition reaches.
int TLZWDecoder::FillRun(std::uint8_t* out, int count) {
    int written = DrainStack(out, count);
    // Short strings are stored 8 bytes at a time; what such a store wrote past the
    // string is put back to the fill value wherever decoding stops, errors included.
    struct TRestoreAhead {
        std::uint8_t* Out;
        const int& Written;
        int Count;
        std::uint8_t Fill;
        ~TRestoreAhead() {
            if (Written < Count)
                std::memset(Out + Written, Fill, static_cast<std::size_t>(std::min(7, Count - Written)));
        }
    } restore{out, written, count, fill_};
    if (clearPending_ && written < count) {
        if (Expand() < 0) return written;
        written += DrainStack(out + written, count - written);
    }
    // The hot state lives in locals: stores through out may alias any member.
    int bitPos = bitPos_, bitEnd = bitEnd_, codeWidth = codeWidth_, widthLimit = widthLimit_;
    int nextFree = nextFree_, priorCode = priorCode_, firstIndex = firstIndex_;
    bool irregular = irregular_;
    const int clearCode = clearCode_;
    std::uint16_t* const prefixOf = prefixOf_;
    std::uint8_t* const suffixOf = suffixOf_;
    std::uint16_t* const lengthOf = lengthOf_;
    std::uint64_t* const stringOf = stringOf_;
    const std::uint8_t* const window = byteWindow_;
    auto save = [&] {
        bitPos_ = bitPos;
        codeWidth_ = codeWidth;
        widthLimit_ = widthLimit;
        nextFree_ = nextFree;
        priorCode_ = priorCode;
        firstIndex_ = firstIndex;
        irregular_ = irregular;
    };
    auto load = [&] {
        bitPos = bitPos_;
        bitEnd = bitEnd_;
        codeWidth = codeWidth_;
        widthLimit = widthLimit_;
        nextFree = nextFree_;
        priorCode = priorCode_;
        firstIndex = firstIndex_;
        irregular = irregular_;
    };
    auto addEntry = [&] {
        if (nextFree >= kTableSize) return;
        if (priorCode >= nextFree) irregular = true;
        const int priorLength = lengthOf[priorCode];
        prefixOf[nextFree] = static_cast<std::uint16_t>(priorCode);
        suffixOf[nextFree] = static_cast<std::uint8_t>(firstIndex);
        lengthOf[nextFree] = static_cast<std::uint16_t>(priorLength + 1);
        stringOf[nextFree] =
            priorLength < 8
                ? stringOf[priorCode] | (std::uint64_t{static_cast<std::uint8_t>(firstIndex)} << (8 * priorLength))
                : 0;
        ++nextFree;
        if (nextFree >= widthLimit && widthLimit < kTableSize) {
            widthLimit *= 2;
            ++codeWidth;
        }
    };

    while (written < count) {
        int code;
        if (bitPos + codeWidth < bitEnd) {
            std::uint32_t bits;
            std::memcpy(&bits, window + (bitPos >> 3), sizeof bits);
            code = static_cast<int>((bits >> (bitPos & 7)) & ((1u << codeWidth) - 1));
            bitPos += codeWidth;
        } else {
            save();
            code = TakeCode(codeWidth);
            load();
            if (code < 0) break;
        }
        if (code < nextFree && !irregular && code != clearCode && code != clearCode + 1) {
            const int length = lengthOf[code];
            if (length <= 8 && count - written >= 8) {
                const std::uint64_t string = stringOf[code];
                std::memcpy(out + written, &string, sizeof string);
                firstIndex = static_cast<int>(string & 0xFF);
                written += length;
                addEntry();
                priorCode = code;
                continue;
            }
            if (length <= count - written) {
                std::uint8_t* at = out + written + length - 1;
                int c = code;
                while (c >= clearCode) {
                    *at-- = suffixOf[c];
                    c = prefixOf[c];
                }
                *at = suffixOf[c];
                firstIndex = suffixOf[c];
                written += length;
                addEntry();
                priorCode = code;
                continue;
            }
        } else if (code >= nextFree && !irregular && priorCode < nextFree) {
            // The string being defined: the previous string and its own first index.
            const int length = lengthOf[priorCode] + 1;
            if (length <= count - written) {
                std::uint8_t* at = out + written + length - 1;
                *at-- = static_cast<std::uint8_t>(firstIndex);
                int c = priorCode;
                while (c >= clearCode) {
                    *at-- = suffixOf[c];
                    c = prefixOf[c];
                }
                *at = suffixOf[c];
                firstIndex = suffixOf[c];
                written += length;
                addEntry();
                priorCode = code;
                continue;
            }
        }
        save();
        const int result = ExpandValue(code);
        load();
        if (result < 0) break;
        written += DrainStack(out + written, count - written);
    }
    save();
    return written;
}

namespace {

// Interlaced rows come in four passes: 0, 4, 2, 1 with steps 8, 8, 4, 2.
template <class RowSink>
void ForEachInterlacedRow(int height, RowSink&& sink) {
    int row = 0;
    int step = 8;
    bool firstPassChange = true;
    for (int written = 0; written < height; ++written) {
        if (!sink(row)) return;
        row += step;
        while (row >= height) {
            if (!firstPassChange) step /= 2;
            firstPassChange = false;
            row = step / 2;
            if (step < 2) return;
        }
    }
}

void FillPixels(TLZWDecoder& decoder, std::uint8_t* pixels, int width, int height, bool interlaced) {
    if (width <= 0 || height <= 0) return;
    if (!interlaced) {
        // Rows follow one another in the buffer: one run covers the frame.
        const std::int64_t total = static_cast<std::int64_t>(width) * height;
        std::int64_t done = 0;
        while (done < total) {
            const int chunk = static_cast<int>(std::min<std::int64_t>(total - done, 1 << 30));
            const int got = decoder.FillRun(pixels + done, chunk);
            done += got;
            if (got < chunk) return;
        }
        return;
    }
    ForEachInterlacedRow(height, [&](int row) {
        return decoder.FillRun(pixels + static_cast<std::int64_t>(row) * width, width) == width;
    });
}

}  // namespace

void DecodeLZWImage(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced, std::uint8_t fill,
                    const TLZWWarning& warn) {
    if (width > 0 && height > 0) std::memset(pixels, fill, static_cast<std::size_t>(width) * height);
    std::uint8_t minCodeSize = 0;
    if (!TryReadByte(stream, minCodeSize)) return;
    // Larger sizes would need codes wider than 12 bits and tables beyond 4096 entries.
    if (minCodeSize > TLZWDecoder::kMaxMinCodeSize) RaiseGIFError("Invalid LZW minimum code size");
    auto decoder = std::make_unique<TLZWDecoder>(stream, minCodeSize, fill, warn);
    // After the last pixel one more value is requested: at well-formed data it is
    // the end code, which moves the stream past the terminator.
    try {
        FillPixels(*decoder, pixels, width, height, interlaced);
    } catch (...) {
        decoder->NextIndex();
        throw;
    }
    decoder->NextIndex();
}
