// The LZW decoder's state, for codec/LZWDecoder.cpp and for the tests and
// benchmarks that drive it code by code. Callers decode with DecodeLZWImage.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "codec/LZWDecoder.h"

struct TLZWTables;

// Why a decoder stopped delivering indices.
enum class TLZWStop {
    None,
    DataEnded,  // no bits left: the terminator, or the stream's end
    EndCode,    // the end code, the rest of the data passed over
    Damaged,    // a circular table entry (leniency CircularEntry)
};

// How far the string table is filled, and the code width that follows from it.
struct TLZWFill {
    static constexpr int kTableSize = 4096;
    int NextFree;
    int CodeWidth;
    int WidthLimit;

    // The table as a clear code leaves it.
    static TLZWFill Cleared(int minCodeSize) {
        const int clearCode = 1 << minCodeSize;
        return {clearCode + 2, minCodeSize + 1, 2 * clearCode};
    }
    // The one rule of the width: one bit wider as soon as the next free slot reaches
    // 2^width, up to 12 bits.
    void GrowIfDue() {
        if (NextFree >= WidthLimit && WidthLimit < kTableSize) {
            WidthLimit *= 2;
            ++CodeWidth;
        }
    }
    // Leniency MinCodeSizeBelow2: the first code after a clear adds no entry, but the
    // width grows already if the first free slot reaches 2^width (code sizes 0 and 1).
    void FirstCodeTaken() { GrowIfDue(); }
    // An entry went to slot NextFree - 1. Leniency FullTableWithoutClear: once the
    // table is full, codes go on at 12 bits and entries to a spare slot past the
    // table, which no code can name, until a clear code.
    void Settle() {
        if (NextFree > kTableSize)
            NextFree = kTableSize;
        else
            GrowIfDue();
    }
    void EntryAdded() {
        ++NextFree;
        Settle();
    }
    // The first NextFree at which Settle has anything to do.
    int SettleAt() const { return NextFree >= kTableSize ? kTableSize + 1 : std::min(WidthLimit, kTableSize); }
    bool Full() const { return NextFree >= kTableSize; }
};

// The decoder's state for one frame. NextIndex is the step-by-step definition;
// DecodeFrame delivers the same values many at a time. A decoder serves one or the
// other.
class TLZWDecoder {
public:
    static constexpr int kMaxMinCodeSize = 11;
    // What NextIndex answers once decoding has stopped; Stop says why.
    static constexpr int kStopped = -1;

    // fill: what DecodeFrame writes where the data does not reach.
    TLZWDecoder(TStream& stream, int minCodeSize, std::uint8_t fill, const TLZWWarning& warn);
    ~TLZWDecoder();
    TLZWDecoder(const TLZWDecoder&) = delete;
    TLZWDecoder& operator=(const TLZWDecoder&) = delete;

    // The next index, or kStopped.
    int NextIndex();
    // Writes the frame's count indices (data order) to out, which must not be
    // touched meanwhile; answers how many came before decoding stopped. The rest of
    // out[0, count) gets the fill value. Once per decoder, and not after NextIndex.
    std::int64_t DecodeFrame(std::uint8_t* out, std::int64_t count);
    // Why decoding stopped last (None while it goes on).
    TLZWStop Stop() const { return stop_; }
    // Passes over the rest of the frame's data, up to and including its terminator.
    void SkipToTerminator();

private:
    static constexpr int kTableSize = TLZWFill::kTableSize;
    static constexpr int kStackSize = 8192;

    // Where WriteDirect stopped: how much of the run is written, and a code it read
    // but left to the stack, unless the data has ended or it stopped between codes.
    struct TDirectStop {
        enum class TKind { BetweenCodes, LeftCode, DataEnded };
        int Written;
        TKind Kind;
        int Code;
    };

    // The step-by-step definition: one code at a time, its expansion on the stack.
    // Each answers false once decoding has stopped (see Stop).
    bool Expand();
    bool ExpandValue(int code);
    bool ExpandSpecial(int code);
    void AddEntry(std::uint32_t start);
    int DrainStack(std::uint8_t* out, int count);
    bool Damaged();
    // Many at a time: straight into place while the table allows it.
    class TDirectWriter;
    int FillRun(std::uint8_t* out, int count);
    bool CanWriteDirect() const;
    TDirectStop WriteDirect(std::uint8_t* out, int written, int count);
    // The bit reader: the next code, or -1 when the data has ended.
    int TakeCode(int width);
    bool Refill();
    void ResetTable();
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
    TLZWFill table_;
    int firstIndex_ = 0;
    int priorCode_ = 0;
    int stackTop_ = 0;
    int windowBytes_ = 0;
    int bitPos_ = 0;
    int bitEnd_ = 0;
    TLZWStop stop_ = TLZWStop::None;
    bool terminatorRead_ = false;
    bool underRun_ = false;  // warned that the data ended inside a code or early
    bool cutShort_ = false;  // warned that the stream ended inside the data
    bool clearPending_ = true;
    // Set when an entry names a prefix at or above its own slot (damaged data only);
    // until the next clear, lengths can no longer be trusted and the stack is used.
    bool irregular_ = false;
    // The frame DecodeFrame writes, and how many indices have been decoded so far
    // (whether written yet or still on the stack): places of strings are counted
    // from its start.
    std::uint8_t* frameBase_ = nullptr;
    std::uint32_t produced_ = 0;
    // Taken from this thread's spare while decoding, and given back after, so that a
    // warning handler that decodes another picture meanwhile gets tables of its own.
    std::unique_ptr<TLZWTables> tables_;
    std::uint8_t indexStack_[kStackSize];
    // Up to two bytes not yet used up from earlier sub-blocks, then up to 255 new
    // ones, plus padding so that codes can be fetched with 4- and 8-byte loads.
    std::uint8_t byteWindow_[2 + 255 + 8];
};
