// Every text the calendar shows or prints, in German (the source and the default)
// and in English, chosen by the desktop's language. The door messages' German forms
// are those of the door table.
#pragma once

#include <initializer_list>
#include <string>

#include "app/DoorTable.h"

enum class TLanguage { German, English };

// LC_ALL, then LC_MESSAGES, then LANG, as the C library orders them: the first one
// set decides; "en" or "en_*" means English, anything else German.
TLanguage LanguageFromEnvironment();
TLanguage Language();
void SetLanguage(TLanguage language);

// The text in the current language. The German text is the key; a text the table
// does not hold comes back as it is.
std::string Tr(const std::string& german);
// Tr, then each "%s" or "%d" replaced by the next argument, in order.
std::string TrFormat(const std::string& german, std::initializer_list<std::string> arguments);
// The door's too-early message in the current language.
std::string TooEarlyMessage(const TDoorInfo& door);
// A message of the platform (such as "Ressource Bild2 wurde nicht gefunden") in the
// current language, recognised by its German pattern; other messages as they are.
std::string TrMessage(const std::string& message);

// Why a settings file could not be read, written or removed (an errno value), in the
// current language.
std::string StorageErrorText(int error);
// An option or value as a message quotes it: at most its first 40 characters, and "…"
// when it goes on.
std::string CutForMessage(const std::string& text);

struct TTextForms {
    const char* German;
    const char* English;
};
// The table itself, for tests.
const TTextForms* TextTableBegin();
const TTextForms* TextTableEnd();
