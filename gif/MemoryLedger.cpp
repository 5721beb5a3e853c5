#include "gif/MemoryLedger.h"

#include <cstdio>

#include "gif/Defaults.h"

namespace {

std::string SizeText(std::uint64_t bytes) {
    char text[48];
    if (bytes >= (std::uint64_t{1} << 20))
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

}  // namespace

std::string TGIFMemoryLedger::LimitMessage(const std::string& what, std::uint64_t bytes, std::uint64_t inUse,
                                           std::uint64_t limit) {
    std::string message = what + " needs " + SizeText(bytes);
    if (inUse > 0) message += " more than the " + SizeText(inUse) + " in use";
    return message + ", over the picture's memory limit of " + SizeText(limit);
}

void TGIFMemoryLedger::Check(std::uint64_t bytes, const std::string& what) const {
    if (limit_ == 0) return;
    if (bytes <= limit_ && charged_ <= limit_ - bytes) return;
    throw EGIFMemoryLimit(LimitMessage(what, bytes, charged_, limit_));
}

bool TGIFMemoryLedger::Fits(std::uint64_t held, std::uint64_t bytes) const {
    if (limit_ == 0 || bytes <= held) return true;
    const std::uint64_t others = charged_ - held;
    return bytes <= limit_ && others <= limit_ - bytes;
}

void TGIFMemoryLedger::Move(std::uint64_t held, std::uint64_t bytes, const std::string& what) {
    if (bytes > held) {
        // What is held now is given back first: a holder that grows needs only the difference.
        charged_ -= held;
        try {
            Check(bytes, what);
        } catch (...) {
            charged_ += held;
            throw;
        }
        charged_ += bytes;
    } else {
        charged_ -= held - bytes;
    }
}

bool TGIFMemoryCharge::Fits(std::uint64_t bytes) const {
    if (ledger_ != nullptr) return ledger_->Fits(bytes_, bytes);
    return DefaultMemoryLimit == 0 || bytes <= DefaultMemoryLimit;
}

void TGIFMemoryCharge::Take(std::uint64_t bytes) {
    if (ledger_ != nullptr) ledger_->Move(bytes_, bytes, std::string());
    bytes_ = bytes;
}

void TGIFMemoryCharge::Refuse(std::uint64_t bytes, const std::string& what) const {
    if (ledger_ == nullptr) throw EGIFMemoryLimit(TGIFMemoryLedger::LimitMessage(what, bytes, 0, DefaultMemoryLimit));
    // The ledger words it: the others' charges are what is in use.
    throw EGIFMemoryLimit(TGIFMemoryLedger::LimitMessage(what, bytes, ledger_->Charged() - bytes_, ledger_->Limit()));
}

void TGIFMemoryCharge::Release() noexcept {
    if (ledger_ != nullptr) ledger_->charged_ -= bytes_;
    bytes_ = 0;
}
