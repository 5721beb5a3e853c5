// A picture's memory ledger: what its frames, extension blocks and the renderer's
// bitmaps hold, checked against one limit before anything large is taken. A few
// bytes of header can declare gigabytes, so every charge is asked before its
// allocation, and a refused one changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "codec/GIFError.h"

// A picture would need more memory than its limit allows. Raised before the
// allocation is tried; unlike damaged data it ends a load.
class EGIFMemoryLimit : public GIFException {
public:
    using GIFException::GIFException;
};

class TGIFMemoryLedger {
public:
    explicit TGIFMemoryLedger(std::uint64_t limit) : limit_(limit) {}
    TGIFMemoryLedger(const TGIFMemoryLedger&) = delete;
    TGIFMemoryLedger& operator=(const TGIFMemoryLedger&) = delete;

    std::uint64_t Limit() const { return limit_; }  // bytes; 0 for none
    void SetLimit(std::uint64_t limit) { limit_ = limit; }
    std::uint64_t Charged() const { return charged_; }

    // Whether bytes more would fit; EGIFMemoryLimit naming what otherwise.
    void Check(std::uint64_t bytes, const std::string& what) const;

    // The one message of a refused charge: what, its size, what is in use, the limit.
    static std::string LimitMessage(const std::string& what, std::uint64_t bytes, std::uint64_t inUse,
                                    std::uint64_t limit);

private:
    friend class TGIFMemoryCharge;
    // Whether a holder of held bytes may hold bytes instead.
    bool Fits(std::uint64_t held, std::uint64_t bytes) const {
        if (limit_ == 0 || bytes <= held) return true;
        const std::uint64_t others = charged_ - held;
        return bytes <= limit_ && others <= limit_ - bytes;
    }

    std::uint64_t limit_;
    std::uint64_t charged_ = 0;
};

// What one holder (a frame's indices, a bitmap, a block's record) has charged to a
// ledger; given back when it is set to 0 or the holder goes. A charge without a
// ledger (a frame of no picture) is checked alone against DefaultMemoryLimit.
class TGIFMemoryCharge {
public:
    explicit TGIFMemoryCharge(TGIFMemoryLedger* ledger = nullptr) : ledger_(ledger) {}
    ~TGIFMemoryCharge() { Release(); }
    TGIFMemoryCharge(const TGIFMemoryCharge&) = delete;
    TGIFMemoryCharge& operator=(const TGIFMemoryCharge&) = delete;

    std::uint64_t Bytes() const { return bytes_; }
    // Holds bytes from now on, or raises EGIFMemoryLimit and keeps what it held. The
    // message names describe(), which is only called for a refused charge.
    template <typename Describe>
    void Set(std::uint64_t bytes, Describe describe) {
        if (!Fits(bytes)) Refuse(bytes, describe());
        Take(bytes);
    }
    void Release() noexcept {
        if (ledger_ != nullptr) ledger_->charged_ -= bytes_;
        bytes_ = 0;
    }

private:
    // Inline, as every frame and block takes a charge: out of line, asking, taking and
    // giving back were 3.2 % of loading the conformance suite's small files (perf).
    bool Fits(std::uint64_t bytes) const {
        return ledger_ != nullptr ? ledger_->Fits(bytes_, bytes) : FitsAlone(bytes);
    }
    bool FitsAlone(std::uint64_t bytes) const;
    // Only after Fits, so nothing can be refused here.
    void Take(std::uint64_t bytes) {
        if (ledger_ != nullptr) ledger_->charged_ = ledger_->charged_ - bytes_ + bytes;
        bytes_ = bytes;
    }
    [[noreturn]] void Refuse(std::uint64_t bytes, const std::string& what) const;

    TGIFMemoryLedger* ledger_;
    std::uint64_t bytes_ = 0;
};
