// A date source for tests: each reading (year or date) takes the next scripted date;
// the last one repeats. It installs itself for its lifetime.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/DateSource.h"

class TScriptedDateSource : public IDateSource {
public:
    explicit TScriptedDateSource(std::vector<TLocalDate> readings) : readings_(std::move(readings)) {
        SetDateSource(this);
    }
    explicit TScriptedDateSource(TLocalDate today) : TScriptedDateSource(std::vector<TLocalDate>{today}) {}
    ~TScriptedDateSource() override { SetDateSource(nullptr); }
    TScriptedDateSource(const TScriptedDateSource&) = delete;
    TScriptedDateSource& operator=(const TScriptedDateSource&) = delete;

    int CurrentYear() override { return Take().Year; }
    TLocalDate Today() override { return Take(); }
    std::size_t Readings() const { return taken_; }

private:
    TLocalDate Take() {
        const std::size_t i = taken_ < readings_.size() ? taken_ : readings_.size() - 1;
        ++taken_;
        return readings_[i];
    }

    std::vector<TLocalDate> readings_;
    std::size_t taken_ = 0;
};
