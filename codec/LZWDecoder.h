// The GIF variant of LZW, decoding one frame's table-based image data into a
// buffer of colour indices. Usable on its own: it needs only a stream, a buffer
// and a place to send warnings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "codec/GIFError.h"
#include "platform/core/Stream.h"

using TLZWWarning = std::function<void(const std::string& message)>;

// A minimum code size above 11: the frame's data has been passed over (up to and
// including its terminator), so that a reader can drop the frame and go on.
class ELZWCodeSize : public GIFException {
public:
    ELZWCodeSize() : GIFException("Invalid LZW minimum code size") {}
};

// The one decision on the minimum code size (leniencies MinCodeSizeAbove11 and
// MinCodeSizeBelow2): when the byte at the stream's position is a size the decoder
// refuses, passes over the frame's data (up to and including its terminator) and
// raises ELZWCodeSize; otherwise leaves the stream where it was. Lets a reader
// refuse a frame before it takes the frame's buffer.
void RefuseUndecodableCodeSize(TStream& stream);

// Reads the minimum code size byte and the data sub-blocks at the stream's
// position and writes width x height indices (rows in display order; interlaced
// data is put into its rows). Pixels the data does not reach get the fill value.
// Damaged data (a circular table entry, data cut short) keeps what was decoded
// before the damage and is reported through warn; the stream is left after the
// frame's terminator. Raises ELZWCodeSize for a minimum code size above 11.
void DecodeLZWImage(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced, std::uint8_t fill,
                    const TLZWWarning& warn);

struct TLZWTables;

// The decoder's state for one frame. NextIndex is the step-by-step definition;
// DecodeFrame delivers the same values many at a time. A decoder serves one or the
// other.
class TLZWDecoder {
public:
    static constexpr int kMaxMinCodeSize = 11;

    // fill: what DecodeFrame writes where the data does not reach.
    TLZWDecoder(TStream& stream, int minCodeSize, std::uint8_t fill, const TLZWWarning& warn);
    ~TLZWDecoder();
    TLZWDecoder(const TLZWDecoder&) = delete;
    TLZWDecoder& operator=(const TLZWDecoder&) = delete;

    static constexpr int kDataEnded = -1;
    static constexpr int kEndCode = -2;
    static constexpr int kDamaged = -3;  // a circular table entry: see WasDamaged

    // The next index, or kDataEnded, kEndCode or kDamaged.
    int NextIndex();
    // Writes the frame's count indices (data order) to out, which must not be
    // touched meanwhile; answers how many came before a negative value. The rest
    // of out[0, count) gets the fill value. Once per decoder, and not after NextIndex.
    std::int64_t DecodeFrame(std::uint8_t* out, std::int64_t count);
    // Whether decoding stopped at a circular table entry.
    bool WasDamaged() const { return damaged_; }
    // Passes over the rest of the frame's data, up to and including its terminator.
    void SkipToTerminator();

private:
    friend struct TLZWTables;
    static constexpr int kTableSize = 4096;
    static constexpr int kStackSize = 8192;

    // Where WriteDirect stopped: how much of the run is written, a code it read but
    // left to the stack (or none), and whether the data has ended.
    struct TDirectStop {
        int Written;
        int Code;
        bool Ended;
    };

    // The step-by-step definition: one code at a time, its expansion on the stack.
    int Expand();
    int ExpandValue(int code);
    int ExpandSpecial(int code);
    void AddEntry(std::uint32_t start);
    int DrainStack(std::uint8_t* out, int count);
    int Damaged();
    // Many at a time: straight into place while the table allows it.
    int FillRun(std::uint8_t* out, int count);
    bool CanWriteDirect() const;
    TDirectStop WriteDirect(std::uint8_t* out, int written, int count);
    // The bit reader and the table's growth.
    int TakeCode(int width);
    bool Refill();
    void ResetTable();
    void GrowIfDue();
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
    int windowBytes_ = 0;
    int bitPos_ = 0;
    int bitEnd_ = 0;
    bool terminatorRead_ = false;
    bool underRun_ = false;  // warned that the data ended inside a code or early
    bool cutShort_ = false;  // warned that the stream ended inside the data
    bool damaged_ = false;
    bool clearPending_ = true;
    // Set when an entry names a prefix at or above its own slot (damaged data only);
    // until the next clear, lengths can no longer be trusted and the stack is used.
    bool irregular_ = false;
    // The frame DecodeFrame writes, and how many indices have been decoded so far
    // (whether written yet or still on the stack): places of strings are counted
    // from its start.
    std::uint8_t* frameBase_ = nullptr;
    std::uint32_t produced_ = 0;
    // Shared with later frames of this thread, or owned (ownTables_) when a warning
    // handler decodes another picture meanwhile.
    TLZWTables* tables_;
    bool ownTables_ = false;
    // The table's two arrays (see TLZWTables).
    std::uint32_t* linkOf_;
    std::uint64_t* stringOf_;
    std::uint8_t indexStack_[kStackSize];
    // Up to two bytes not yet used up from earlier sub-blocks, then up to 255 new
    // ones, plus padding so that codes can be fetched with 4- and 8-byte loads.
    std::uint8_t byteWindow_[2 + 255 + 8];
};
