/*
 * Switches the calendar's start at login by writing or removing one login entry; no on/off flag is
 * kept here, so IsOn asks about the entry on each call.
 */
#include "ui/shared/Autostart.h"

#include <cerrno>
#include <utility>

#include "platform/os/LoginEntry.h"
#include "platform/os/Process.h"

TLoginAutostart::TLoginAutostart() : TLoginAutostart(LoginEntryPlace(), ProgramFile()) {}

TLoginAutostart::TLoginAutostart(std::string place, std::string program)
    : place_(std::move(place)), program_(std::move(program)) {}

bool TLoginAutostart::IsOn() {
    return LoginEntryPresent(place_);
}

bool TLoginAutostart::SetOn(bool on, TStorageFailure& failure) {
    const bool done = on ? WriteLoginEntry(place_, program_) : RemoveLoginEntry(place_);
    // Set only on failure: after a true result, failure still holds whatever the caller put there.
    if (!done) failure = TStorageFailure{place_, errno};
    return done;
}
