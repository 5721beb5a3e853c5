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

TLZWDecoder::TLZWDecoder(TStream& stream, int minCodeSize, const TLZWWarning& warn)
    : stream_(stream),
      warn_(warn),
      minCodeSize_(minCodeSize),
      clearCode_(1 << minCodeSize),
      endCode_(clearCode_ + 1),
      codeWidth_(minCodeSize + 1),
      widthLimit_(2 * clearCode_),
      nextFree_(clearCode_ + 2) {
    std::memset(byteWindow_, 0, sizeof byteWindow_);
}

void TLZWDecoder::ResetTable() {
    for (int code = 0; code < clearCode_; ++code) {
        prefixOf_[code] = 0;
        suffixOf_[code] = static_cast<std::uint8_t>(code);
    }
    std::memset(prefixOf_ + clearCode_, 0, sizeof(prefixOf_[0]) * (kTableSize - clearCode_));
    std::memset(suffixOf_ + clearCode_, 0, sizeof(suffixOf_[0]) * (kTableSize - clearCode_));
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
void TLZWDecoder::StackOverflow() { RaiseGIFError("Circular decoder table entry"); }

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

// Reads one code and pushes its expansion (first index on top). Called only with
// an empty stack.
int TLZWDecoder::Expand() {
    int code = TakeCode(codeWidth_);
    if (code < 0) return code;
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
    // Tolerated: once the table is full, codes go on at 12 bits until a clear code.
    if (nextFree_ < kTableSize) {
        prefixOf_[nextFree_] = static_cast<std::uint16_t>(priorCode_);
        suffixOf_[nextFree_] = static_cast<std::uint8_t>(firstIndex_);
        ++nextFree_;
        if (nextFree_ >= widthLimit_ && widthLimit_ < kTableSize) {
            widthLimit_ *= 2;
            ++codeWidth_;
        }
    }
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

int TLZWDecoder::FillRun(std::uint8_t* out, int count) {
    int written = 0;
    while (written < count) {
        if (stackTop_ == 0 && Expand() < 0) break;
        // Deliver the whole expansion at once when it fits, else what fits; the rest
        // waits on the stack for the next request, as it would one at a time.
        const int take = std::min(stackTop_, count - written);
        const std::uint8_t* from = indexStack_ + stackTop_;
        std::uint8_t* to = out + written;
        for (int i = 0; i < take; ++i) to[i] = *--from;
        stackTop_ -= take;
        written += take;
    }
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

void DecodeLZWImage(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced,
                    const TLZWWarning& warn) {
    std::uint8_t minCodeSize = 0;
    if (!TryReadByte(stream, minCodeSize)) return;
    // Larger sizes would need codes wider than 12 bits and tables beyond 4096 entries.
    if (minCodeSize > TLZWDecoder::kMaxMinCodeSize) RaiseGIFError("Invalid LZW minimum code size");
    auto decoder = std::make_unique<TLZWDecoder>(stream, minCodeSize, warn);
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
