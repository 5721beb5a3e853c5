// Where the calendar remembers its opened doors between runs, when the user asks it
// to (the popup menu's "Geöffnete Türchen merken"). Off by default: then nothing is
// stored at all.
#pragma once

#include <vector>

struct TRememberedDoors {
    bool Enabled = false;
    int Year = 0;            // the year the doors were opened in
    std::vector<int> Doors;  // door numbers, ascending
};

class IDoorMemory {
public:
    virtual ~IDoorMemory() = default;
    virtual TRememberedDoors Load() = 0;
    virtual void Store(const TRememberedDoors& doors) = 0;
    // Removes everything stored.
    virtual void Clear() = 0;
};
