// The tools speak one language per run: German under a German locale, English otherwise.
// The locale is the first of LC_ALL, LC_MESSAGES and LANG that is set, as for the calendar.
#pragma once

#include <cstdlib>
#include <string>

inline bool ToolSpeaksGerman() {
    static const bool german = [] {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            if (value == nullptr || *value == '\0') continue;
            const std::string locale = value;
            return locale == "de" || locale.rfind("de_", 0) == 0 || locale.rfind("de.", 0) == 0;
        }
        return false;
    }();
    return german;
}

// The text in the run's language.
inline const char* Say(const char* english, const char* german) {
    return ToolSpeaksGerman() ? german : english;
}
