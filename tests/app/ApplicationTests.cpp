// The application object: how an error's text is shown in the error box, and which
// errors from handlers are shown at all. Messages are the program's own, German included.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Application.h"
#include "platform/core/Exceptions.h"
#include "tests/support/ScriptedDesktop.h"

namespace {
TEST(ErrorBoxTextTest, AddsAFullStopAfterCharactersAboveIt) {
    const struct {
        const char* Message;
        const char* Shown;
    } cases[] = {
        {"Ressource Bild2 wurde nicht gefunden", "Ressource Bild2 wurde nicht gefunden."},
        {"Das Fenster öffnet sich erst am 2. Dezember!", "Das Fenster öffnet sich erst am 2. Dezember!"},
        {"Already ends.", "Already ends."},
        {"Ends in a comma,", "Ends in a comma,"},   // ',' lies below '.'
        {"Ends in a slash/", "Ends in a slash/."},  // '/' lies just above
        {"Premature end of data", "Premature end of data."},
        {"Systemressourcen erschöpft", "Systemressourcen erschöpft."},  // beyond ASCII counts as above
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.Message), c.Shown) << c.Message;
}

TEST(ApplicationTest, ErrorsFromHandlersShowUnderTheTitleAndAbortIsSilent) {
    TScriptedDesktop desktop;
    SetDesktop(&desktop);
    TApplication app;
    app.Title = "Wintrelor";
    app.Guard([] { throw EResNotFound("Bild2"); });
    app.Guard([] { throw EAbort(); });
    app.Guard([] {});
    ASSERT_EQ(desktop.Interactions().size(), 1u);
    EXPECT_EQ(desktop.Calls[0].Kind, TDesktopCallKind::Error);
    EXPECT_EQ(desktop.Calls[0].Title, "Wintrelor");
    EXPECT_EQ(desktop.Calls[0].Text, "Ressource Bild2 wurde nicht gefunden.");
    SetDesktop(nullptr);
}
}  // namespace
