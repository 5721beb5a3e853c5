// LZW decoding of GIF image data.
//
// Bytes read, from the stream's position:
//   1 byte        minimum code size (0 to 11; more is refused)
//   n x (1 + L)   data sub-blocks: length L (1..255), then L bytes of codes, LSB first
//   1 byte        0, the terminator
//
// Codes start at minimum code size + 1 bits and grow to 12: a code is one bit wider
// as soon as the next free slot reaches 2^width, also right after the first code
// after a clear (which adds no entry), as other decoders do for code sizes 0 and 1.
// A code may straddle any number of sub-blocks. Decoding behaves as if the data
// began with a clear code, and ends once the frame is full: whatever is left of the
// data, the end code included, is passed over up to the terminator. The leniencies
// of codec/Leniencies.h that concern image data are each decided at one place, below
// or in TLZWFill (the table's fill and width), which names it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "codec/GIFError.h"
#include "codec/LZWDecoderInternal.h"
#include "codec/Leniencies.h"
#include "codec/StreamPrimitives.h"

static_assert(std::endian::native == std::endian::little, "codes are fetched with little-endian loads");

namespace {

// A code's string as packed into one word: see TLZWTables::StringOf.
using TPacked = std::uint64_t;
constexpr std::uint32_t kHeadBytes = sizeof(TPacked) - 1;  // indices a packed string holds
constexpr int kLengthShift = 8 * kHeadBytes;               // its length byte
constexpr TPacked kHeadMask = (TPacked{1} << kLengthShift) - 1;
// The clear and end codes: a length byte no string has keeps them off the fast paths.
constexpr TPacked kSpecialString = TPacked{0xFF} << kLengthShift;
// Multiplying an index by the entry for a string's length puts it right after the
// string; a string that fills the word gets nothing more.
constexpr std::array<TPacked, kHeadBytes + 1> kPlaceOf = [] {
    std::array<TPacked, kHeadBytes + 1> place{};
    for (std::uint32_t length = 0; length < kHeadBytes; ++length) place[length] = TPacked{1} << (8 * length);
    return place;
}();
constexpr std::uint32_t kLengthCap = 4095;  // twelve bits; real tables stay below it

std::uint32_t Link(int prefix, int suffix, std::uint32_t length) {
    return static_cast<std::uint32_t>(prefix) | (std::uint32_t{static_cast<std::uint8_t>(suffix)} << 12) |
           (std::min(length, kLengthCap) << 20);
}

// A string too long for the word: where the frame holds it (indices in data order:
// the prior string and the first index of the code after it lie there side by side)
// and its first index, which stays in the low byte as for every string.
TPacked LongString(std::uint32_t start, std::uint8_t first) {
    return (TPacked{kHeadBytes + 1} << kLengthShift) | (TPacked{start} << 8) | first;
}
std::uint32_t StartOf(TPacked longString) {
    return static_cast<std::uint32_t>(longString >> 8);
}

// A string as the base of new entries: its first indices and, in the length byte,
// how many of them the word holds (at most kHeadBytes), so that extending it needs
// no test. The clear and end codes give two indices 0.
TPacked AsPrior(TPacked string, std::uint32_t length) {
    return (string & kHeadMask) | (TPacked{std::min(length, kHeadBytes)} << kLengthShift);
}
// The same for a string as the table holds it (no clear or end code), in fewer steps.
TPacked PriorOf(TPacked string, std::uint32_t length) {
    return length > kHeadBytes ? string - (TPacked{1} << kLengthShift) : string;
}
// What an entry built on code's string (length indices) links to. (Added, not
// or-ed: the compiler folds the sum into one instruction, 6 % of the run's
// instructions on photographic stills, callgrind.)
std::uint32_t LinkTo(std::uint32_t code, std::uint32_t length) {
    return code + (std::uint32_t{1} << 20) + (length << 20);
}

std::uint32_t CodeMask(int width) {
    return (1u << width) - 1;
}

// The one place a code is taken from the bit window: width bits (mask) from bit
// bitPos on, lowest first. Any code of up to 12 bits lies within one 4-byte load.
std::uint32_t FetchCode(const std::uint8_t* window, int bitPos, std::uint32_t mask) {
    std::uint32_t bits;
    std::memcpy(&bits, window + (static_cast<unsigned>(bitPos) >> 3), sizeof bits);
    return (bits >> (bitPos & 7)) & mask;
}

}  // namespace

// The string table, kept per thread between frames; its literal slots are set up
// when the code size changes, since adding entries never touches them.
struct TLZWTables {
    static constexpr int kTableSize = TLZWFill::kTableSize;
    // One slot more: once the table is full, entries go there (see TLZWFill::Settle).
    // Per code: prefix (bits 0-11) | last index (bits 12-19) | length (bits 20-31).
    std::uint32_t LinkOf[kTableSize + 1];
    // Per code, a string of up to seven indices: the indices in all bytes but the top
    // one, lowest first, and its length in the top byte, so that it is written with
    // one store. A longer one: 8 in the top byte, where the frame holds it in bits
    // 8-39 and its first index in the low byte. 255 for the clear and end codes.
    TPacked StringOf[kTableSize + 1];
    int LiteralsFor = -1;  // the minimum code size whose literal slots are set up

    // The one place entries are made: slot gets the prior string (priorLink: its code
    // | its length + 1 << 20; prior: as AsPrior gives it) followed by first; start is
    // where the prior string begins in the frame.
    void Add(std::size_t slot, std::uint32_t priorLink, TPacked prior, std::uint8_t first, std::uint32_t start) {
        LinkOf[slot] = priorLink | (std::uint32_t{first} << 12);
        const auto kept = static_cast<std::uint32_t>(prior >> kLengthShift);
        StringOf[slot] = kept < kHeadBytes ? (prior + (TPacked{1} << kLengthShift)) | first * kPlaceOf[kept]
                                           : LongString(start, static_cast<std::uint8_t>(prior));
    }
};

namespace {
// Idle between frames; a decoder holds it while it decodes.
thread_local std::unique_ptr<TLZWTables> spareTables;

// The state a run of codes carries from one code to the next.
struct TRunState {
    std::uint8_t* At;
    int BitPos;
    int NextFree;
    TPacked PriorString;      // length byte: its length, 7 or 8 when long
    std::uint32_t PriorLink;  // prior code | (its length + 1) << 20
    std::uint32_t LeftCode;   // see TRunEnd::LeftCode
};

struct TRunLimits {
    int BitEnd;
    const std::uint8_t* LastAt;  // where the last 8-byte store may start
    int SettleAt;                // see TLZWFill::SettleAt
    std::uint8_t* Base;          // the frame's first index
};

// How a run of codes ended: all it could decode done, nothing taken (the next code
// needs the checked path), or at a code it read (TRunState::LeftCode) but left to
// the checked path.
enum class TRunEnd { Done, NothingTaken, LeftCode };

// Writes a long string by copying it from where the frame already holds it (from:
// ending at or before at), 16 bytes at a time where end leaves room, which may write
// up to 15 bytes past it (later strings or the fill overwrite them). The string
// being defined is the prior string, which ends at at, followed by its first index.
// Measured on the decode bench's compressible files: 6.7x faster (geometric mean
// of 3, 9 paired rounds) than following the prefix chain index by index.
void CopyLong(std::uint8_t* at, const std::uint8_t* from, std::uint32_t length, bool defining,
              const std::uint8_t* end) {
    const std::uint32_t n = defining ? length - 1 : length;
    if (end - at >= std::ptrdiff_t{length} + 16) {
        for (std::uint32_t i = 0; i < n; i += 16) {
            std::uint8_t chunk[16];
            std::memcpy(chunk, from + i, sizeof chunk);
            std::memcpy(at + i, chunk, sizeof chunk);
        }
    } else {
        std::memcpy(at, from, n);
    }
    if (defining) at[n] = *from;
}

// Decodes codes of one width from a well-formed table for as long as no code can
// need a refill or make the table grow, so that those need no test per code, and
// output room is tested once per eight codes. Stops at a clear or end code, a code
// beyond the next free slot, or a long string that might not fit, and answers it
// (read, not handled: LeftCode); otherwise Done, or NothingTaken when no code
// qualified. The state lives in members of a local object, so that it stays in
// registers.
// Measured against the checked loop alone (decode bench, 15 paired rounds): 2.0x
// faster on photographic stills and animations, 1.3x on the calendar's pictures,
// 1.07x on the small test-suite files; in instructions (callgrind): 1.6x fewer on
// the real files (conformance set and calendar), 2.1x on the generated set.
template <int Width, bool Full>
class TRun {
public:
    TRun(TLZWTables* tables, const std::uint8_t* window, const TRunState& state, const TRunLimits& limits)
        : tables_(tables),
          window_(window),
          base_(limits.Base),
          lastAt_(limits.LastAt),
          at_(state.At),
          priorString_(state.PriorString),
          priorLink_(state.PriorLink),
          nextFree_(static_cast<std::size_t>(state.NextFree)),
          priorAt_(at_ - ((priorLink_ >> 20) - 1)),
          bitPos_(state.BitPos),
          group_(window + (static_cast<unsigned>(bitPos_) >> 3)),
          startBit_(bitPos_ & 7) {}

    // Decodes left codes at most.
    [[gnu::always_inline]] TRunEnd Decode(int left, TRunState& state) {
        for (; left >= kGroup && lastAt_ - at_ >= kGroupRoom; left -= kGroup) {
            const bool whole = Quarter<0>() && Quarter<1>();
            if (!whole) {
                left = -1;
                break;
            }
            group_ += Width;
        }
        if (left >= 0) {
            bitPos_ = static_cast<int>(group_ - window_) * 8 + startBit_;
            for (; left > 0 && at_ <= lastAt_; --left) {
                const std::uint32_t code = FetchCode(window_, bitPos_, kMask);
                bitPos_ += Width;
                if (!Take(code, -8)) [[unlikely]] {
                    result_ = TRunEnd::LeftCode;
                    leftCode_ = code;
                    break;
                }
            }
        }
        return Finish(state);
    }

private:
    static constexpr std::uint32_t kMask = (1u << Width) - 1;
    // Eight codes fill whole bytes, so within a group each code's place is fixed but
    // for the bit the run started at.
    static constexpr int kGroup = 8;
    // Room for a group: each code starts at most kHeadBytes after the one before.
    static constexpr std::ptrdiff_t kGroupRoom = kHeadBytes * (kGroup - 1);

    [[gnu::always_inline]] TRunEnd Finish(TRunState& state) {
        state = {at_, bitPos_, static_cast<int>(nextFree_), priorString_, priorLink_, leftCode_};
        return result_;
    }

    // Four codes at most 48 bits wide and starting within a byte come from one load.
    template <int H>
    [[gnu::always_inline]] bool Quarter() {
        constexpr int kFirst = H * 4;
        constexpr int kByte = kFirst * Width / 8;
        std::uint64_t bits;
        std::memcpy(&bits, group_ + kByte, sizeof bits);
        bits >>= startBit_;
        auto code = [&](int k) { return static_cast<std::uint32_t>(bits >> (k * Width - 8 * kByte)) & kMask; };
        return Step<kFirst>(code(kFirst)) && Step<kFirst + 1>(code(kFirst + 1)) && Step<kFirst + 2>(code(kFirst + 2)) &&
               Step<kFirst + 3>(code(kFirst + 3));
    }

    // Code K of the group.
    template <int K>
    [[gnu::always_inline]] bool Step(std::uint32_t code) {
        // After a long string, room for the rest of the group; the last one may fill
        // the buffer, as the next group tests again.
        constexpr std::ptrdiff_t kReserve = K + 1 < kGroup ? kHeadBytes * (kGroup - 2 - K) : -8;
        if (Take(code, kReserve)) [[likely]]
            return true;
        result_ = TRunEnd::LeftCode;
        leftCode_ = code;
        bitPos_ = static_cast<int>(group_ - window_) * 8 + startBit_ + (K + 1) * Width;
        return false;
    }

    [[gnu::always_inline]] bool Take(std::uint32_t code, std::ptrdiff_t reserve) {
        if constexpr (!Full) {
            if (code >= nextFree_) [[unlikely]]
                return TakeNew(code, reserve);
        }
        const TPacked string = tables_->StringOf[code];
        const auto length = static_cast<std::uint32_t>(string >> kLengthShift);
        if (length > kHeadBytes) [[unlikely]]
            return TakeLong(code, string, reserve);
        std::memcpy(at_, &string, sizeof string);
        if constexpr (!Full) Add(static_cast<std::uint8_t>(string));
        Advance(code, string, length);
        return true;
    }

    // A long string is taken only if reserve bytes stay free after it up to lastAt_.
    [[gnu::always_inline]] bool TakeLong(std::uint32_t code, TPacked string, std::ptrdiff_t reserve) {
        if (string == kSpecialString) return false;
        const std::uint32_t length = tables_->LinkOf[code] >> 20;
        if (std::ptrdiff_t{length} > (lastAt_ - at_) - reserve) return false;
        CopyLong(at_, base_ + StartOf(string), length, false, lastAt_ + 8);
        if constexpr (!Full) Add(static_cast<std::uint8_t>(string));
        Advance(code, string, length);
        return true;
    }

    // The slot being defined: the prior string and its own first index. Its entry
    // is added first, so that it then reads like any other.
    [[gnu::always_inline]] bool TakeNew(std::uint32_t code, std::ptrdiff_t reserve) {
        if (code > nextFree_) return false;
        const std::uint32_t length = priorLink_ >> 20;
        if (length > kHeadBytes && std::ptrdiff_t{length} > (lastAt_ - at_) - reserve) return false;
        Add(static_cast<std::uint8_t>(priorString_));
        const TPacked string = tables_->StringOf[code];
        if (length > kHeadBytes)
            CopyLong(at_, base_ + StartOf(string), length, true, lastAt_ + 8);
        else
            std::memcpy(at_, &string, sizeof string);
        Advance(code, string, length);
        return true;
    }

    // The entry for the prior string followed by first.
    [[gnu::always_inline]] void Add(std::uint8_t first) {
        tables_->Add(nextFree_, priorLink_, priorString_, first, static_cast<std::uint32_t>(priorAt_ - base_));
        ++nextFree_;
    }

    [[gnu::always_inline]] void Advance(std::uint32_t code, TPacked string, std::uint32_t length) {
        priorAt_ = at_;
        at_ += length;
        priorString_ = PriorOf(string, length);
        priorLink_ = LinkTo(code, length);
    }

    TLZWTables* const tables_;
    const std::uint8_t* const window_;
    std::uint8_t* const base_;  // the frame's first index
    const std::uint8_t* const lastAt_;
    std::uint8_t* at_;
    // The prior string keeps in its length byte how many of its indices the word
    // holds, 7 for a long one, so that extending it needs no test.
    TPacked priorString_;
    std::uint32_t priorLink_;
    std::size_t nextFree_;
    const std::uint8_t* priorAt_;  // where the prior string starts (it ends at at_)
    int bitPos_;
    const std::uint8_t* group_;
    const int startBit_;
    TRunEnd result_ = TRunEnd::Done;
    std::uint32_t leftCode_ = 0;
};

template <int Width, bool Full>
TRunEnd RunCodes(TLZWTables* tables, const std::uint8_t* window, TRunState& state, const TRunLimits& limits) {
    // Codes that end before the last valid bit, as the checked path reads them.
    int left = (limits.BitEnd - 1 - state.BitPos) / Width;
    if constexpr (!Full) left = std::min(left, limits.SettleAt - 1 - state.NextFree);
    if (left <= 0) return TRunEnd::NothingTaken;
    return TRun<Width, Full>(tables, window, state, limits).Decode(left, state);
}

using TRunCodes = TRunEnd (*)(TLZWTables*, const std::uint8_t*, TRunState&, const TRunLimits&);

// Narrower codes last too few codes after each clear to pay for a loop of their own.
constexpr int kMinRunWidth = 6;

template <int... Widths>
constexpr auto MakeRunTable(std::integer_sequence<int, Widths...>) {
    return std::array<TRunCodes, sizeof...(Widths)>{
        (Widths >= kMinRunWidth ? &RunCodes<std::max(Widths, kMinRunWidth), false> : nullptr)...};
}

// By code width; null where the checked path takes all codes.
constexpr auto kRunCodes = MakeRunTable(std::make_integer_sequence<int, 13>{});
constexpr TRunCodes kRunCodesFull = &RunCodes<12, true>;

}  // namespace

TLZWDecoder::~TLZWDecoder() {
    if (!spareTables) spareTables = std::move(tables_);
}

TLZWDecoder::TLZWDecoder(TStream& stream, int minCodeSize, std::uint8_t fill, const TLZWWarning& warn)
    : stream_(stream),
      warn_(warn),
      minCodeSize_(minCodeSize),
      fill_(fill),
      clearCode_(1 << minCodeSize),
      endCode_(clearCode_ + 1),
      table_(TLZWFill::Cleared(minCodeSize)),
      tables_(spareTables ? std::move(spareTables) : std::make_unique<TLZWTables>()) {
    std::memset(byteWindow_, 0, sizeof byteWindow_);
    // Entries are only ever added above the end code, so the literals set here hold
    // for the whole frame, and for the next frames of the same code size that use
    // these tables. Slots above the end code count as filled only below NextFree;
    // whatever they held before is never read.
    TLZWTables& tables = *tables_;
    if (tables.LiteralsFor == minCodeSize) return;
    tables.LiteralsFor = minCodeSize;
    for (int code = 0; code < clearCode_; ++code) {
        tables.LinkOf[code] = Link(0, code, 1);
        tables.StringOf[code] = static_cast<std::uint8_t>(code) | (TPacked{1} << kLengthShift);
    }
    // The clear and end codes read as empty entries (prefix 0, suffix 0): two indices
    // 0 when followed.
    for (int code = clearCode_; code <= endCode_; ++code) {
        tables.LinkOf[code] = Link(0, 0, 2);
        tables.StringOf[code] = kSpecialString;
    }
}

int TLZWDecoder::PrefixOf(int code) const {
    return code >= table_.NextFree ? 0 : static_cast<int>(tables_->LinkOf[code] & 0xFFF);
}

int TLZWDecoder::SuffixOf(int code) const {
    return code >= table_.NextFree ? 0 : static_cast<int>((tables_->LinkOf[code] >> 12) & 0xFF);
}

void TLZWDecoder::ResetTable() {
    // Slots from NextFree on read as empty, so lowering it empties them.
    irregular_ = false;
    table_ = TLZWFill::Cleared(minCodeSize_);
    stackTop_ = 0;
}

// Appends the next sub-block to the bits not yet used (at most two bytes, as a code
// needs at most 12 bits); false when the data has ended.
bool TLZWDecoder::Refill() {
    if (terminatorRead_) return false;
    const int from = bitPos_ >> 3;
    const int keep = windowBytes_ - from;
    std::memmove(byteWindow_, byteWindow_ + from, static_cast<std::size_t>(keep));
    bitPos_ -= 8 * from;
    std::uint8_t length = 0;
    if (!TryReadByte(stream_, length)) return false;
    if (length == 0) {
        terminatorRead_ = true;
    } else {
        // Leniency SubBlockBeyondStream.
        const std::int64_t left = stream_.Size() - stream_.Position();
        if (length > left) {
            warn_(TLeniency::SubBlockBeyondStream);
            cutShort_ = true;
            length = static_cast<std::uint8_t>(left);
        }
        if (length != 0) ReadExact(stream_, byteWindow_ + keep, length);
    }
    windowBytes_ = keep + length;
    bitEnd_ = windowBytes_ * 8;
    return length != 0;
}

int TLZWDecoder::TakeCode(int width) {
    if (clearPending_) {
        clearPending_ = false;
        return clearCode_;
    }
    // Leniency ShortSubBlocks: as many sub-blocks as the code needs.
    while (bitPos_ + width > bitEnd_) {
        if (Refill()) continue;
        if (terminatorRead_) {
            // Leniency DataEndsEarly.
            if (!underRun_) warn_(TLeniency::DataEndsEarly);
        } else if (!cutShort_) {
            // Leniency StreamEndsInImageData: the stream ended where a length byte was due.
            warn_(TLeniency::StreamEndsInImageData);
            cutShort_ = true;
        }
        underRun_ = true;
        stop_ = TLZWStop::DataEnded;
        return -1;
    }
    const auto code = static_cast<int>(FetchCode(byteWindow_, bitPos_, CodeMask(width)));
    bitPos_ += width;
    return code;
}

void TLZWDecoder::SkipToTerminator() {
    if (!terminatorRead_) SkipDataSubBlocks(stream_);
    terminatorRead_ = true;
}

// Leniency CircularEntry: an expansion longer than the stack can only come from a
// cycle in the table; the frame ends there, as if its data had.
bool TLZWDecoder::Damaged() {
    stop_ = TLZWStop::Damaged;
    return false;
}

// Clear and end codes. Leaves one index on the stack unless decoding stops.
bool TLZWDecoder::ExpandSpecial(int code) {
    if (code == clearCode_) {
        ResetTable();
        do code = TakeCode(table_.CodeWidth);
        while (code == clearCode_);
        // Leniency CodeAfterClearAsIndex.
        if (code < 0) return false;
        firstIndex_ = priorCode_ = code;
        indexStack_[stackTop_++] = static_cast<std::uint8_t>(code);
        ++produced_;
        // Entries built on anything but a literal do not hold what the frame shows:
        // the stack, which follows the table, decodes them until the next clear.
        if (code >= clearCode_) irregular_ = true;
        table_.FirstCodeTaken();
        return true;
    }
    SkipToTerminator();
    stop_ = TLZWStop::EndCode;
    return false;
}

void TLZWDecoder::AddEntry(std::uint32_t start) {
    std::uint32_t priorLength = 2;
    TPacked prior = AsPrior(0, priorLength);
    if (priorCode_ >= table_.NextFree) {
        // The prior code names an empty slot: the entry's string is not known yet.
        irregular_ = true;
    } else {
        priorLength = tables_->LinkOf[priorCode_] >> 20;
        prior = AsPrior(tables_->StringOf[priorCode_], priorLength);
    }
    tables_->Add(static_cast<std::size_t>(table_.NextFree), Link(priorCode_, 0, priorLength + 1), prior,
                 static_cast<std::uint8_t>(firstIndex_), start - priorLength);
    table_.EntryAdded();
}

// Reads one code and pushes its expansion (first index on top). Called only with
// an empty stack.
bool TLZWDecoder::Expand() {
    const int code = TakeCode(table_.CodeWidth);
    return code >= 0 && ExpandValue(code);
}

bool TLZWDecoder::ExpandValue(int code) {
    if (code == clearCode_ || code == endCode_) return ExpandSpecial(code);
    const int incoming = code;
    int top = stackTop_;
    // Leniency CodeBeyondNextFree: taken as the slot being defined.
    if (code >= table_.NextFree) {
        indexStack_[top++] = static_cast<std::uint8_t>(firstIndex_);
        code = priorCode_;
    }
    while (code >= clearCode_) {
        if (top >= kStackSize) return Damaged();
        indexStack_[top++] = static_cast<std::uint8_t>(SuffixOf(code));
        const int prefix = PrefixOf(code);
        if (prefix == code) return Damaged();
        code = prefix;
    }
    if (top >= kStackSize) return Damaged();
    firstIndex_ = SuffixOf(code);
    indexStack_[top++] = static_cast<std::uint8_t>(firstIndex_);
    const std::uint32_t start = produced_;
    produced_ += static_cast<std::uint32_t>(top - stackTop_);
    stackTop_ = top;
    AddEntry(start);
    priorCode_ = incoming;
    return true;
}

int TLZWDecoder::NextIndex() {
    if (stackTop_ == 0 && !Expand()) return kStopped;
    return indexStack_[--stackTop_];
}

int TLZWDecoder::DrainStack(std::uint8_t* out, int count) {
    const int take = std::min(stackTop_, count);
    const std::uint8_t* from = indexStack_ + stackTop_;
    for (int i = 0; i < take; ++i) out[i] = *--from;
    stackTop_ -= take;
    return take;
}

// Whether codes can be written straight into place: the implicit first clear is
// done, the table is well formed, its prior code is filled, and the first index is
// that of the prior string (not so right after a clear followed by the end code).
bool TLZWDecoder::CanWriteDirect() const {
    return !clearPending_ && !irregular_ && priorCode_ < table_.NextFree &&
           static_cast<std::uint8_t>(tables_->StringOf[priorCode_]) == static_cast<std::uint8_t>(firstIndex_);
}

// The same values as NextIndex, many at a time: straight into place while the table
// is well formed (WriteDirect), otherwise one code at a time through the stack, so
// that every stopping point is the one the step-by-step definition reaches.
int TLZWDecoder::FillRun(std::uint8_t* out, int count) {
    int written = DrainStack(out, count);
    // What the data does not reach gets the fill value, wherever decoding stops,
    // errors included. That also puts back what 8-byte stores wrote past a string.
    struct TFillRest {
        std::uint8_t* Out;
        const int& Written;
        int Count;
        std::uint8_t Fill;
        ~TFillRest() {
            if (Written < Count) std::memset(Out + Written, Fill, static_cast<std::size_t>(Count - Written));
        }
    } fillRest{out, written, count, fill_};
    while (written < count) {
        bool codeRead = false;
        int code = 0;
        if (CanWriteDirect()) {
            const TDirectStop stop = WriteDirect(out, written, count);
            written = stop.Written;
            if (stop.Kind == TDirectStop::TKind::DataEnded || written >= count) break;
            codeRead = stop.Kind == TDirectStop::TKind::LeftCode;
            code = stop.Code;
        }
        // Clear and end codes, damaged tables, strings that do not fit and the last
        // few indices of a run go through the stack.
        if (!codeRead) code = TakeCode(table_.CodeWidth);
        if (code < 0 || !ExpandValue(code)) break;
        written += DrainStack(out + written, count - written);
    }
    return written;
}

// Writes codes straight into place: a short string with one 8-byte store, a longer
// one copied from where the frame holds it already. Stretches of codes that can
// reach no refill and no table growth go through RunCodes, made for their code
// width, with fewer tests per code. The hot state lives here, in locals of
// WriteDirect: stores through the frame may alias any member of the decoder. Every
// step is inlined, so that the object never leaves registers (one step left out of
// line cost the direct writer 11 % more instructions on the real files, callgrind).
class TLZWDecoder::TDirectWriter {
public:
    using TKind = TDirectStop::TKind;

    [[gnu::always_inline]] TDirectWriter(TLZWDecoder& decoder, std::uint8_t* out, int written, int count)
        : decoder_(decoder),
          tables_(decoder.tables_.get()),
          window_(decoder.byteWindow_),
          base_(decoder.frameBase_),
          out_(out),
          end_(out + count),
          lastAt_(end_ - 8),
          at_(out + written),
          bitPos_(decoder.bitPos_),
          bitEnd_(decoder.bitEnd_),
          fill_(decoder.table_) {
        // The prior string as new entries extend it, and its code with its length + 1,
        // as an entry built on it links to it (few registers are left: both share one).
        const std::uint32_t startLength = tables_->LinkOf[decoder.priorCode_] >> 20;
        priorString_ = AsPrior(tables_->StringOf[decoder.priorCode_], startLength);
        priorLink_ = LinkTo(static_cast<std::uint32_t>(decoder.priorCode_), startLength);
        DeriveLimits();
    }

    [[gnu::always_inline]] TDirectStop Run() {
        while (at_ <= lastAt_) {
            int code = 0;
            const TNext next = NextCode(code);
            if (next == TNext::RunDone) continue;
            if (next == TNext::DataEnded) return StopAt(TKind::DataEnded, 0);
            if (!TakeString(code)) return StopAt(TKind::LeftCode, code);
        }
        return StopAt(TKind::BetweenCodes, 0);
    }

private:
    enum class TNext { Code, RunDone, DataEnded };

    // Limits derived from the width and the table's fill, so that each code needs one
    // test for each of them: where the table next needs attention, and the loop made
    // for the width.
    [[gnu::always_inline]] void DeriveLimits() {
        mask_ = CodeMask(fill_.CodeWidth);
        bitLimit_ = bitEnd_ - fill_.CodeWidth;
        settleAt_ = fill_.SettleAt();
        runCodes_ = fill_.Full() ? kRunCodesFull : kRunCodes[fill_.CodeWidth];
    }

    // Brings the decoder's members up to date.
    [[gnu::always_inline]] TDirectStop StopAt(TKind kind, int code) {
        decoder_.produced_ = static_cast<std::uint32_t>(at_ - base_);
        decoder_.bitPos_ = bitPos_;
        decoder_.table_ = fill_;
        decoder_.priorCode_ = static_cast<int>(priorLink_ & 0xFFF);
        decoder_.firstIndex_ = static_cast<std::uint8_t>(priorString_);
        return TDirectStop{static_cast<int>(at_ - out_), kind, code};
    }

    // The next code: runs of codes through their loop while it has one, single codes
    // from the window, and through TakeCode where a code may reach the next sub-block.
    [[gnu::always_inline]] TNext NextCode(int& code) {
        if (bitPos_ >= bitLimit_) [[unlikely]] {
            StopAt(TKind::BetweenCodes, 0);
            code = decoder_.TakeCode(fill_.CodeWidth);
            bitPos_ = decoder_.bitPos_;
            bitEnd_ = decoder_.bitEnd_;
            bitLimit_ = bitEnd_ - fill_.CodeWidth;
            return code < 0 ? TNext::DataEnded : TNext::Code;
        }
        TRunEnd run = TRunEnd::NothingTaken;
        TRunState state{at_, bitPos_, fill_.NextFree, priorString_, priorLink_, 0};
        if (runCodes_ != nullptr) {
            run = runCodes_(tables_, window_, state, TRunLimits{bitEnd_, lastAt_, settleAt_, base_});
            at_ = state.At;
            bitPos_ = state.BitPos;
            fill_.NextFree = state.NextFree;
            priorString_ = state.PriorString;
            priorLink_ = state.PriorLink;
        }
        if (run == TRunEnd::Done) return TNext::RunDone;
        if (run == TRunEnd::LeftCode) {
            code = static_cast<int>(state.LeftCode);
        } else {
            code = static_cast<int>(FetchCode(window_, bitPos_, mask_));
            bitPos_ += fill_.CodeWidth;
        }
        return TNext::Code;
    }

    // Writes code's string and adds its entry; false for a code only the stack
    // handles (left unhandled).
    [[gnu::always_inline]] bool TakeString(int code) {
        // The slot being defined holds the prior string and its own first index: its
        // entry is added first, so that it then reads like any other. A code beyond
        // it goes to the stack (leniency CodeBeyondNextFree, in ExpandValue).
        const bool defining = code >= fill_.NextFree;
        const std::uint32_t priorLength = priorLink_ >> 20;
        // The prior string lies just before at_.
        const auto priorStart = static_cast<std::uint32_t>(at_ - base_) - (priorLength - 1);
        if (defining) [[unlikely]] {
            if (code > fill_.NextFree || priorLength > static_cast<std::uint32_t>(end_ - at_)) return false;
            tables_->Add(static_cast<std::size_t>(fill_.NextFree), priorLink_, priorString_,
                         static_cast<std::uint8_t>(priorString_), priorStart);
        }
        const TPacked string = tables_->StringOf[code];
        auto length = static_cast<std::uint32_t>(string >> kLengthShift);
        if (length <= kHeadBytes) [[likely]] {
            std::memcpy(at_, &string, sizeof string);
        } else {
            // The clear or end code, or a string too long to be packed. Clear codes go
            // to the stack: taking a clear and its literal here measured 1.2x fewer
            // instructions on the two clear-heavy files of the conformance set and
            // 0.3 % more on the calendar's pictures (callgrind), not worth its lines.
            length = tables_->LinkOf[code] >> 20;
            if (string == kSpecialString || length > static_cast<std::uint32_t>(end_ - at_)) return false;
            CopyLong(at_, base_ + StartOf(string), length, defining, end_);
        }
        at_ += length;
        if (!defining)
            tables_->Add(static_cast<std::size_t>(fill_.NextFree), priorLink_, priorString_,
                         static_cast<std::uint8_t>(string), priorStart);
        // The entry went to NextFree; settleAt_ says when that changes the width or
        // the table's fullness.
        if (++fill_.NextFree >= settleAt_) [[unlikely]] {
            fill_.Settle();
            DeriveLimits();
        }
        priorString_ = PriorOf(string, length);
        priorLink_ = LinkTo(static_cast<std::uint32_t>(code), length);
        return true;
    }

    TLZWDecoder& decoder_;
    TLZWTables* const tables_;
    const std::uint8_t* const window_;
    std::uint8_t* const base_;  // the frame's first index
    std::uint8_t* const out_;
    std::uint8_t* const end_;
    // Short strings are stored 8 bytes at a time, so the loop keeps 8 bytes clear.
    std::uint8_t* const lastAt_;
    std::uint8_t* at_;
    int bitPos_;
    int bitEnd_;
    TLZWFill fill_;
    TPacked priorString_ = 0;
    std::uint32_t priorLink_ = 0;
    std::uint32_t mask_ = 0;
    int bitLimit_ = 0;
    int settleAt_ = 0;
    TRunCodes runCodes_ = nullptr;
};

// Stops, with the members up to date, once fewer than 8 bytes are left before
// out + count, at the end of the data, or at a code only the stack handles
// (answered, read but not handled). Measured on the 99 real files of the decode
// bench (test suite and calendar, 15 paired rounds): 1.7x faster overall, 4.5x on
// the calendar's pictures, than decoding through the stack alone; in instructions
// (callgrind, with the runs): 5.6x fewer on the real files, 5.3x on the calendar's.
TLZWDecoder::TDirectStop TLZWDecoder::WriteDirect(std::uint8_t* out, int written, int count) {
    if (count - written < 8) return {written, TDirectStop::TKind::BetweenCodes, 0};
    return TDirectWriter(*this, out, written, count).Run();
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

// Interlaced data was decoded in data order: its rows go to their places, one
// cycle of the permutation at a time, with a single row held aside. Decoding the
// frame in one run this way measured 1.16x faster on interlaced stills than a run
// per row (and lets long strings be copied across rows).
void PutInterlacedRows(std::uint8_t* pixels, int width, int height) {
    std::vector<int> dataRowAt(static_cast<std::size_t>(height));
    int sent = 0;
    ForEachInterlacedRow(height, [&](int row) {
        dataRowAt[static_cast<std::size_t>(row)] = sent++;
        return true;
    });
    const auto rowSize = static_cast<std::size_t>(width);
    auto rowAt = [&](int row) { return pixels + static_cast<std::size_t>(row) * rowSize; };
    std::vector<std::uint8_t> aside(rowSize);
    std::vector<bool> placed(static_cast<std::size_t>(height));
    for (int start = 0; start < height; ++start) {
        if (placed[static_cast<std::size_t>(start)] || dataRowAt[static_cast<std::size_t>(start)] == start) continue;
        std::memcpy(aside.data(), rowAt(start), rowSize);
        for (int row = start;;) {
            placed[static_cast<std::size_t>(row)] = true;
            const int from = dataRowAt[static_cast<std::size_t>(row)];
            if (from == start) {
                std::memcpy(rowAt(row), aside.data(), rowSize);
                break;
            }
            std::memcpy(rowAt(row), rowAt(from), rowSize);
            row = from;
        }
    }
}

}  // namespace

std::int64_t TLZWDecoder::DecodeFrame(std::uint8_t* out, std::int64_t count) {
    // Long strings are copied from earlier places in the frame: every index must
    // have gone to this buffer, in order.
    if (frameBase_ != nullptr || produced_ != 0) throw std::logic_error("DecodeFrame on a decoder already used");
    if (count <= 0) return 0;
    frameBase_ = out;
    std::int64_t handed = 0;  // indices before it belong to runs already started
    // Each run fills what it does not decode; runs never started are filled here,
    // also when a warning handler raises.
    struct TFillUnstarted {
        std::uint8_t* Out;
        const std::int64_t& Handed;
        std::int64_t Count;
        std::uint8_t Fill;
        ~TFillUnstarted() {
            if (Handed < Count) std::memset(Out + Handed, Fill, static_cast<std::size_t>(Count - Handed));
        }
    } fillUnstarted{out, handed, count, fill_};
    std::int64_t decoded = 0;
    while (handed < count) {
        const std::int64_t start = handed;
        const int chunk = static_cast<int>(std::min<std::int64_t>(count - handed, 1 << 30));
        handed += chunk;
        const int got = FillRun(out + start, chunk);
        decoded += got;
        if (got < chunk) break;
    }
    return decoded;
}

namespace {

// The decision itself: larger sizes would need codes wider than 12 bits and tables
// beyond 4096 entries.
bool RefusesCodeSize(std::uint8_t minCodeSize) {
    return minCodeSize > TLZWDecoder::kMaxMinCodeSize;
}

// After a refused size byte: the frame's data is passed over, so that a reader can
// go on with the next block.
[[noreturn]] void PassOverRefusedData(TStream& stream) {
    SkipDataSubBlocks(stream);
    throw ELZWCodeSize();
}

}  // namespace

void RefuseUndecodableCodeSize(TStream& stream) {
    std::uint8_t minCodeSize = 0;
    if (!TryReadByte(stream, minCodeSize)) return;
    if (RefusesCodeSize(minCodeSize)) PassOverRefusedData(stream);
    stream.Seek(-1, TSeekOrigin::Current);
}

void DecodeLZWImage(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced, std::uint8_t fill,
                    const TLZWWarning& warn) {
    auto fillAll = [&] {
        if (width > 0 && height > 0) std::memset(pixels, fill, static_cast<std::size_t>(width) * height);
    };
    std::uint8_t minCodeSize = 0;
    if (!TryReadByte(stream, minCodeSize)) {
        fillAll();
        // Leniency StreamEndsInImageData, before the data's first byte.
        if (width > 0 && height > 0) warn(TLeniency::StreamEndsInImageData);
        return;
    }
    if (RefusesCodeSize(minCodeSize)) {
        fillAll();
        PassOverRefusedData(stream);
    }
    // Every pixel is written whatever happens, so callers need not clear the buffer: a
    // decoder that cannot be made leaves the frame filled, and a decoder that fails
    // fills what it did not reach.
    bool made = false;
    try {
        TLZWDecoder decoder(stream, minCodeSize, fill, warn);
        made = true;
        if (width > 0 && height > 0) {
            try {
                decoder.DecodeFrame(pixels, static_cast<std::int64_t>(width) * height);
            } catch (...) {
                if (interlaced) PutInterlacedRows(pixels, width, height);
                throw;
            }
            if (interlaced) PutInterlacedRows(pixels, width, height);
        }
        // Leniency DataAfterFullFrame: once the frame is full, what is left of its data
        // (normally the end code) is passed over, as it is after damage.
        decoder.SkipToTerminator();
        if (decoder.Stop() == TLZWStop::Damaged) warn(TLeniency::CircularEntry);
    } catch (...) {
        if (!made) fillAll();
        throw;
    }
}
