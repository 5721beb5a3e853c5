// The opened doors kept in the user's configuration, through Qt's settings in the
// freedesktop location ($XDG_CONFIG_HOME/wintrelor/wintrelor.conf, ~/.config by default).
#pragma once

#include "app/DoorMemory.h"

class QtDoorMemory : public IDoorMemory {
public:
    TRememberedDoors Load() override;
    void Store(const TRememberedDoors& doors) override;
    // Removes the file as well: with remembering off, nothing of ours stays behind.
    void Clear() override;
};
