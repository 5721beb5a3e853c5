// The text table, the choice of language and the command line. Texts are compared in
// full, German included, since the program shows them exactly as written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "app/CommandLine.h"
#include "app/DoorTable.h"
#include "app/Texts.h"
#include "tests/support/ProgramRun.h"

namespace {

// Checks the table as a whole, then the lookups built on it. The checks use EXPECT, not ASSERT, so
// a failure still reaches the last line, which sets the language back.
TEST(TextsTest, GermanIsTheSourceAndEveryTextHasItsEnglishForm) {
    std::set<std::string> seen;
    for (const TTextForms* t = TextTableBegin(); t != TextTableEnd(); ++t) {
        // The set holds std::string, so two entries with equal text clash even at different
        // addresses; insert then returns false in second.
        EXPECT_TRUE(seen.insert(t->German).second) << "twice: " << t->German;
        EXPECT_STRNE(t->English, "") << t->German;
        // The same holes in both forms, in the same order.
        auto holes = [](const std::string& s) {
            // Collects the character after each percent sign: "%d. %s" gives "ds". Equal results
            // mean arguments passed in one order fit both languages.
            std::string h;
            // Writing i + 1 < size() keeps the empty string out of the loop, where size() - 1
            // would wrap around. A percent sign at the very end adds nothing.
            for (std::size_t i = 0; i + 1 < s.size(); ++i)
                if (s[i] == '%') h += s[i + 1];
            return h;
        };
        EXPECT_EQ(holes(t->German), holes(t->English)) << t->German;
    }
    SetLanguage(TLanguage::German);
    for (const TDoorInfo& door : DoorTable) EXPECT_EQ(TooEarlyMessage(door), door.TooEarlyText);
    SetLanguage(TLanguage::English);
    EXPECT_EQ(TooEarlyMessage(DoorByNumber(24)), "This door only opens on 24 December!");
    // A text without a table entry comes back as given, even with English chosen.
    EXPECT_EQ(Tr("kein Eintrag"), "kein Eintrag");
    // The language outlives this test, and the refusals below are compared in German.
    SetLanguage(TLanguage::German);
}

TEST(TextsTest, LanguageFollowsLcAllThenLcMessagesThenLang) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        TLanguage want;
    };
    // The first non-empty variable decides, an empty one being passed over: "de_AT" in LC_MESSAGES
    // beats "en_US" in LANG. Values naming neither language, "C" and "eo", give German.
    const Case cases[] = {
        {"", "", "", TLanguage::German},
        {"", "", "en_GB.UTF-8", TLanguage::English},
        {"", "", "de_DE.UTF-8", TLanguage::German},
        {"", "en_US.UTF-8", "de_DE.UTF-8", TLanguage::English},
        {"", "de_AT", "en_US", TLanguage::German},
        {"de_DE.UTF-8", "en_US", "en_US", TLanguage::German},
        {"en", "", "", TLanguage::English},
        {"", "", "C", TLanguage::German},
        {"", "", "eo", TLanguage::German},
    };
    for (const Case& c : cases) {
        testsupport::SetEnvironment("LC_ALL", c.lcAll);
        testsupport::SetEnvironment("LC_MESSAGES", c.lcMessages);
        testsupport::SetEnvironment("LANG", c.lang);
        EXPECT_EQ(LanguageFromEnvironment(), c.want) << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
    }
    // Without this the last case's "eo" would stay set in LANG for later tests.
    testsupport::UnsetEnvironment("LC_ALL");
    testsupport::UnsetEnvironment("LC_MESSAGES");
    testsupport::UnsetEnvironment("LANG");
}

TEST(CommandLineTest, DateHelpVersionAndRefusals) {
    using A = TCommandLine::TAction;
    EXPECT_EQ(ParseCommandLine({}).Action, A::Run);
    EXPECT_FALSE(ParseCommandLine({}).Date);

    // The first element names its type so that the second braced list can take it too. Two
    // arguments or one must give the same date.
    for (const auto& args : {std::vector<std::string>{"--date", "2026-12-24"}, {"--date=2026-12-24"}}) {
        SCOPED_TRACE(args.size() == 2 ? "--date 2026-12-24" : "--date=2026-12-24");
        const TCommandLine cl = ParseCommandLine(args);
        EXPECT_EQ(cl.Action, A::Run);
        // ASSERT, because the next line dereferences the date.
        ASSERT_TRUE(cl.Date);
        EXPECT_EQ(*cl.Date, (TLocalDate{2026, 12, 24}));
    }
    EXPECT_EQ(ParseCommandLine({"--help"}).Action, A::Help);
    EXPECT_NE(ParseCommandLine({"--help"}).Output.find("--date"), std::string::npos);
    EXPECT_EQ(ParseCommandLine({"--version"}).Output, std::string("wintrelor ") + WINTRELOR_VERSION + "\n");
    EXPECT_FALSE(ParseCommandLine({}).Autostart);
    const TCommandLine login = ParseCommandLine({"--autostart", "--date", "2026-11-30"});
    EXPECT_EQ(login.Action, A::Run);
    EXPECT_TRUE(login.Autostart);
    EXPECT_EQ(*login.Date, (TLocalDate{2026, 11, 30}));

    struct Refusal {
        std::vector<std::string> args;
        std::string firstLine;
    };
    // The limit counts characters, not bytes: 39 x and one ä make 40, though ä takes two bytes in
    // UTF-8. The dashes count as well, so "--" with 38 o is quoted whole, while 39 o makes 41 and
    // is cut.
    const Refusal refusals[] = {
        {{"--bogus"}, "wintrelor: unbekannte Option '--bogus'"},
        {{"-platform", "xcb"}, "wintrelor: unbekannte Option '-platform'"},
        {{"extra"}, "wintrelor: unerwartetes Argument 'extra'"},
        {{"--date"}, "wintrelor: Option '--date' braucht einen Wert"},
        {{"--date", "2026-02-29"}, "wintrelor: ungültiges Datum '2026-02-29' (erwartet JJJJ-MM-TT)"},
        {{"--date", "24.12.2026"}, "wintrelor: ungültiges Datum '24.12.2026' (erwartet JJJJ-MM-TT)"},
        {{"--date=2026-13-01"}, "wintrelor: ungültiges Datum '2026-13-01' (erwartet JJJJ-MM-TT)"},
        // Over-long values are quoted by their first 40 characters only, cut between
        // characters, never inside one.
        {{"--date", std::string(100000, '9')},
         "wintrelor: ungültiges Datum '" + std::string(40, '9') + "…' (erwartet JJJJ-MM-TT)"},
        {{"--date=" + std::string(39, 'x') + "äöü"},
         "wintrelor: ungültiges Datum '" + std::string(39, 'x') + "ä…' (erwartet JJJJ-MM-TT)"},
        {{"--" + std::string(38, 'o')}, "wintrelor: unbekannte Option '--" + std::string(38, 'o') + "'"},
        {{"--" + std::string(39, 'o')}, "wintrelor: unbekannte Option '--" + std::string(38, 'o') + "…'"},
        {{std::string(50, 'a')}, "wintrelor: unerwartetes Argument '" + std::string(40, 'a') + "…'"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.firstLine);
        const TCommandLine cl = ParseCommandLine(r.args);
        EXPECT_EQ(cl.Action, A::Refuse);
        // Only the first line is compared. Without a newline find returns npos, and substr then
        // yields the whole output.
        EXPECT_EQ(cl.Output.substr(0, cl.Output.find('\n')), r.firstLine);
    }
}

TEST(CommandLineTest, IsoDatesAreRealCalendarDays) {
    // 2000 is a leap year because 400 divides it; 1900, refused below, is divisible by 100 but not
    // by 400.
    EXPECT_EQ(ParseIsoDate("2028-02-29"), (TLocalDate{2028, 2, 29}));
    EXPECT_EQ(ParseIsoDate("2000-02-29"), (TLocalDate{2000, 2, 29}));
    // "+026-12-24" has the right length and dashes in the right places, so only a check for digits
    // refuses it; "2026-1-24" shows that leading zeros are required.
    for (const char* bad : {"1900-02-29", "2026-04-31", "2026-00-10", "2026-12-00", "0000-12-24", "2026-1-24",
                            "2026-12-24x", "+026-12-24", ""})
        EXPECT_FALSE(ParseIsoDate(bad)) << bad;
}

}  // namespace
