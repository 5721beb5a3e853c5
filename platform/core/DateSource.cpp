/*
 * Reads the local date from the C library and keeps the replaceable source that DateSource hands
 * out, initially the system one.
 */
#include "platform/core/DateSource.h"

#include <ctime>

namespace {
TLocalDate ReadLocalClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The thread-safe form; the two systems spell it differently.
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0: 124 and 1 become February 2024.
    return TLocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TSystemDateSource systemSource;
IDateSource* current = &systemSource;
}  // namespace

int TSystemDateSource::CurrentYear() {
    return ReadLocalClock().Year;
}

TLocalDate TSystemDateSource::Today() {
    return ReadLocalClock();
}

IDateSource& DateSource() {
    return *current;
}

void SetDateSource(IDateSource* source) {
    current = source != nullptr ? source : &systemSource;
}
