// When a door may open: every door on chosen days of 2024, the turn of the year, and
// the order in which the gate reads the date (a scripted date source answers each read).
#include <gtest/gtest.h>

#include <string>

#include "app/DoorTable.h"
#include "tests/app/ScriptedDateSource.h"

namespace {
TDoorGateResult GateOn(int door, TLocalDate today) {
    TScriptedDateSource clock(today);
    return CheckDoorGate(door);
}

// What every door answers on one day of the year 2024.
std::string AnswersOn(int month, int day) {
    std::string answers;
    for (int door = 1; door <= 24; ++door) {
        const TDoorGateResult r = GateOn(door, {2024, month, day});
        answers += r == dgOpen ? 'O' : (r == dgTooEarly ? 't' : '-');
    }
    return answers;
}

TEST(DoorGateTest, OpensDoorsDayByDayInDecemberOnly) {
    const std::string closed(24, 't');
    const std::string open(24, 'O');
    EXPECT_EQ(AnswersOn(1, 1), closed);
    EXPECT_EQ(AnswersOn(6, 15), closed);
    EXPECT_EQ(AnswersOn(11, 30), closed);  // door 1's eve: still too early
    for (int day = 1; day <= 24; ++day) {
        EXPECT_EQ(AnswersOn(12, day), std::string(day, 'O') + std::string(24 - day, 't')) << "December " << day;
    }
    for (int day = 25; day <= 31; ++day) EXPECT_EQ(AnswersOn(12, day), open) << "December " << day;
}

TEST(DoorGateTest, ClosesAgainInTheNewYear) {
    EXPECT_EQ(GateOn(24, {2025, 1, 1}), dgTooEarly);
    EXPECT_EQ(GateOn(1, {2025, 1, 1}), dgTooEarly);
}

TEST(DoorGateTest, ReadsYearDateYearDateInThatOrder) {
    // Year before midnight on New Year's Eve, every later reading after it.
    TScriptedDateSource clock({{2024, 12, 31}, {2025, 1, 1}});
    EXPECT_EQ(CheckDoorGate(5), dgNoAction);
    EXPECT_EQ(clock.Readings(), 4u);
}

TEST(DoorGateTest, TurnOfTheYearBetweenTheTwoTestsDoesNothing) {
    struct TCase {
        const char* What;
        std::vector<TLocalDate> Readings;
        TDoorGateResult Expected;
    };
    const TCase cases[] = {
        {"old year read, new date read", {{2024, 12, 31}, {2025, 1, 1}}, dgNoAction},
        {"midnight after the first test", {{2024, 12, 31}, {2024, 12, 31}, {2025, 1, 1}}, dgNoAction},
        {"midnight just before the second date: later still, so it opens",
         {{2024, 12, 31}, {2024, 12, 31}, {2024, 12, 31}, {2025, 1, 1}},
         dgOpen},
        {"midnight before the opening day, first test fails",
         {{2024, 12, 4}, {2024, 12, 4}, {2024, 12, 5}},
         dgTooEarly},
        {"midnight onto the opening day after the first test", {{2024, 12, 5}, {2024, 12, 5}, {2024, 12, 6}}, dgOpen},
    };
    for (const TCase& c : cases) {
        TScriptedDateSource clock(c.Readings);
        EXPECT_EQ(CheckDoorGate(5), c.Expected) << c.What;
    }
}

TEST(DoorGateTest, RejectsDoorsOutsideTheCalendar) {
    TScriptedDateSource clock({2024, 12, 24});
    EXPECT_THROW(CheckDoorGate(0), std::out_of_range);
    EXPECT_THROW(CheckDoorGate(25), std::out_of_range);
}
}  // namespace
