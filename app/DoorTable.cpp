/*
 * Holds the fixed data of the 24 doors and decides from the current date whether a door may open.
 * The table is indexed by door number minus one, so its rows must stay in number order; both
 * lookups hand out references or pointers into it. CheckDoorGate takes a door's two dates from the
 * table, adds the current year and compares them with the clock's day.
 */
#include "app/DoorTable.h"

#include <stdexcept>

#include "platform/core/DateSource.h"

// Door N has Label N over slot Image(N+2) and shows Bild(N+1), except for the two
// swapped pairs of doors 16/17 and 19/20. Door 1's message names the calendar; the
// others only their day.
// clang-format off
const std::array<TDoorInfo, 24> DoorTable{{
    TDoorInfo{1, "Label1", "Image3", "Bild2", {11, 30}, {12, 1},
              "Es ist noch zu früh! Leider beginnt der Wintrelor erst am 1. Dezember.", "Label1Click"},
    TDoorInfo{2, "Label2", "Image4", "Bild3", {12, 1}, {12, 2},
              "Das Fenster öffnet sich erst am 2. Dezember!", "Label2Click"},
    TDoorInfo{3, "Label3", "Image5", "Bild4", {12, 2}, {12, 3},
              "Das Fenster öffnet sich erst am 3. Dezember!", "Label3Click"},
    TDoorInfo{4, "Label4", "Image6", "Bild5", {12, 3}, {12, 4},
              "Das Fenster öffnet sich erst am 4. Dezember!", "Label4Click"},
    TDoorInfo{5, "Label5", "Image7", "Bild6", {12, 4}, {12, 5},
              "Das Fenster öffnet sich erst am 5. Dezember!", "Label5Click"},
    TDoorInfo{6, "Label6", "Image8", "Bild7", {12, 5}, {12, 6},
              "Das Fenster öffnet sich erst am 6. Dezember!", "Label6Click"},
    TDoorInfo{7, "Label7", "Image9", "Bild8", {12, 6}, {12, 7},
              "Das Fenster öffnet sich erst am 7. Dezember!", "Label7Click"},
    TDoorInfo{8, "Label8", "Image10", "Bild9", {12, 7}, {12, 8},
              "Das Fenster öffnet sich erst am 8. Dezember!", "Label8Click"},
    TDoorInfo{9, "Label9", "Image11", "Bild10", {12, 8}, {12, 9},
              "Das Fenster öffnet sich erst am 9. Dezember!", "Label9Click"},
    TDoorInfo{10, "Label10", "Image12", "Bild11", {12, 9}, {12, 10},
              "Das Fenster öffnet sich erst am 10. Dezember!", "Label10Click"},
    TDoorInfo{11, "Label11", "Image13", "Bild12", {12, 10}, {12, 11},
              "Das Fenster öffnet sich erst am 11. Dezember!", "Label11Click"},
    TDoorInfo{12, "Label12", "Image14", "Bild13", {12, 11}, {12, 12},
              "Das Fenster öffnet sich erst am 12. Dezember!", "Label12Click"},
    TDoorInfo{13, "Label13", "Image15", "Bild14", {12, 12}, {12, 13},
              "Das Fenster öffnet sich erst am 13. Dezember!", "Label13Click"},
    TDoorInfo{14, "Label14", "Image16", "Bild15", {12, 13}, {12, 14},
              "Das Fenster öffnet sich erst am 14. Dezember!", "Label14Click"},
    TDoorInfo{15, "Label15", "Image17", "Bild16", {12, 14}, {12, 15},
              "Das Fenster öffnet sich erst am 15. Dezember!", "Label15Click"},
    TDoorInfo{16, "Label16", "Image18", "Bild18", {12, 15}, {12, 16},
              "Das Fenster öffnet sich erst am 16. Dezember!", "Label16Click"},
    TDoorInfo{17, "Label17", "Image19", "Bild17", {12, 16}, {12, 17},
              "Das Fenster öffnet sich erst am 17. Dezember!", "Label17Click"},
    TDoorInfo{18, "Label18", "Image20", "Bild19", {12, 17}, {12, 18},
              "Das Fenster öffnet sich erst am 18. Dezember!", "Label18Click"},
    TDoorInfo{19, "Label19", "Image21", "Bild21", {12, 18}, {12, 19},
              "Das Fenster öffnet sich erst am 19. Dezember!", "Label19Click"},
    TDoorInfo{20, "Label20", "Image22", "Bild20", {12, 19}, {12, 20},
              "Das Fenster öffnet sich erst am 20. Dezember!", "Label20Click"},
    TDoorInfo{21, "Label21", "Image23", "Bild22", {12, 20}, {12, 21},
              "Das Fenster öffnet sich erst am 21. Dezember!", "Label21Click"},
    TDoorInfo{22, "Label22", "Image24", "Bild23", {12, 21}, {12, 22},
              "Das Fenster öffnet sich erst am 22. Dezember!", "Label22Click"},
    TDoorInfo{23, "Label23", "Image25", "Bild24", {12, 22}, {12, 23},
              "Das Fenster öffnet sich erst am 23. Dezember!", "Label23Click"},
    TDoorInfo{24, "Label24", "Image26", "Bild25", {12, 23}, {12, 24},
              "Das Fenster öffnet sich erst am 24. Dezember!", "Label24Click"},
}};
// clang-format on

const TDoorInfo& DoorByNumber(int number) {
    // The test comes before the cast to an unsigned index: without it, number 0 would give -1 and
    // then a huge index. Doors 1 and 24 are the accepted ends.
    if (number < 1 || number > static_cast<int>(DoorTable.size())) {
        throw std::out_of_range("no door " + std::to_string(number));
    }
    return DoorTable[static_cast<std::size_t>(number - 1)];
}

// Compares the whole name, case included: "Label7" finds door 7, "label7" finds nothing, so
// callers must test for nullptr. The pointer leads into the table and is not to be freed.
const TDoorInfo* DoorByLabel(const std::string& labelName) {
    for (const TDoorInfo& door : DoorTable) {
        if (labelName == door.Label) return &door;
    }
    return nullptr;
}

// The year and the date are read separately, twice: once for the eve test and once
// for the opening test. With one unchanging date both tests agree; a clock that moves
// between the readings (midnight on New Year's Eve) makes them disagree, and then
// nothing is done.
TDoorGateResult CheckDoorGate(int number) {
    // Throws std::out_of_range for a number outside 1..24, before the clock is asked.
    const TDoorInfo& door = DoorByNumber(number);
    IDateSource& clock = DateSource();

    const int eveYear = clock.CurrentYear();
    // The table holds no years, so the doors close again each January: on 10 January 2025 door 5
    // is measured against 4 December 2025 and is too early, though it could be opened on 31
    // December 2024.
    const TLocalDate eve{eveYear, door.EveDate.Month, door.EveDate.Day};
    const TLocalDate firstToday = clock.Today();
    // The eve itself still counts as too early: for door 5 the answer on 4 December is dgTooEarly,
    // and on 5 December the test lets it pass.
    if (firstToday <= eve) return dgTooEarly;

    const int openingYear = clock.CurrentYear();
    const TLocalDate opening{openingYear, door.OpeningDate.Month, door.OpeningDate.Day};
    const TLocalDate secondToday = clock.Today();
    // In each row the eve is the day before the opening, so with one steady date this cannot be
    // true once the first test has passed. It catches a year that turned in between: past the eve
    // in 2024, then 1 January 2025 against an opening in December 2025 gives dgNoAction.
    if (secondToday < opening) return dgNoAction;
    return dgOpen;
}
