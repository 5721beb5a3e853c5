// The local calendar date, behind a replaceable source so that date rules can be
// exercised for any day (and for a reading that moves between two calls).
#pragma once

#include <compare>

struct TLocalDate {
    int Year = 0;
    int Month = 0;  // 1..12
    int Day = 0;    // 1..31
    friend auto operator<=>(const TLocalDate&, const TLocalDate&) = default;
};

class IDateSource {
public:
    virtual ~IDateSource() = default;
    virtual int CurrentYear() = 0;
    virtual TLocalDate Today() = 0;
};

// Reads the libc local clock on every call (so tools such as faketime take effect).
class TSystemDateSource final : public IDateSource {
public:
    int CurrentYear() override;
    TLocalDate Today() override;
};

// Always the same day: a preview of the calendar on a chosen date (--date).
class TFixedDateSource final : public IDateSource {
public:
    explicit TFixedDateSource(TLocalDate date) : date_(date) {}
    int CurrentYear() override { return date_.Year; }
    TLocalDate Today() override { return date_; }

private:
    TLocalDate date_;
};

// The source in use: the system clock unless a test installed another.
IDateSource& DateSource();
// nullptr restores the system clock. The caller keeps ownership.
void SetDateSource(IDateSource* source);
