/*
 * Tests requests against the memory limit and raises the refusals, with ledger and charge sharing
 * one message builder. Nothing here changes a charged total.
 */
#include "gif/MemoryLedger.h"

#include <cstdio>

#include "gif/Defaults.h"

namespace {

std::string SizeText(std::uint64_t bytes) {
    char text[48];
    // 1048575 prints as exact bytes, 1048576 as 1.0 MiB.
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
    // Subtracting avoids the overflow that charged_ + bytes could hit, and the first test keeps
    // limit_ - bytes from wrapping. With limit 100 and 60 charged, 40 passes and 41 throws.
    if (bytes <= limit_ && charged_ <= limit_ - bytes) return;
    throw EGIFMemoryLimit(LimitMessage(what, bytes, charged_, limit_));
}

bool TGIFMemoryCharge::FitsAlone(std::uint64_t bytes) const {
    return DefaultMemoryLimit == 0 || bytes <= DefaultMemoryLimit;
}

void TGIFMemoryCharge::Refuse(std::uint64_t bytes, const std::string& what) const {
    // Without a ledger no other holders are known, so 0 in use drops that clause from the message.
    if (ledger_ == nullptr) throw EGIFMemoryLimit(TGIFMemoryLedger::LimitMessage(what, bytes, 0, DefaultMemoryLimit));
    // The ledger words it: the others' charges are what is in use.
    throw EGIFMemoryLimit(TGIFMemoryLedger::LimitMessage(what, bytes, ledger_->Charged() - bytes_, ledger_->Limit()));
}
