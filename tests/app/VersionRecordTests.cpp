// The version record: found through the resource lookup like every asset, holding the
// build's one version, the maker's domain and the author.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/BuildInfo.h"
#include "app/CommandLine.h"
#include "app/VersionRecord.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Resources.h"

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

TEST(VersionRecordTest, ReadsBackThroughTheResourceLookup) {
    const auto bytes = FindResource("1", "VERSION");
    const auto again = FindResource("1", "version");
    // Comparing the pointers, not the contents, shows that both lookups answer the same stored
    // bytes.
    EXPECT_EQ(bytes.data(), again.data()) << "the type is found regardless of case";
    for (std::uint8_t b : bytes) ASSERT_LT(b, 0x80) << "plain ASCII, the same in code page 1252";

    const TVersionRecord record = ParseVersionRecord(bytes);
    const std::string version = WINTRELOR_VERSION;
    EXPECT_EQ(version, "1.0.0.1");
    // ElementsAre compares position by position, so the order of the entries is fixed as well as
    // their values. A new or moved entry in the record must be followed here.
    EXPECT_THAT(record.Fixed, ElementsAre(Pair("FileVersion", version), Pair("ProductVersion", version),
                                          Pair("FileType", "Application"), Pair("FileFlags", "0")));
    EXPECT_EQ(record.Translation, "040704E4");
    // Strings without a value must still be present as pairs with an empty second part; leaving
    // them out would fail the match.
    EXPECT_THAT(
        record.Strings,
        ElementsAre(Pair("CompanyName", MakerDomain), Pair("FileDescription", "Wintrelor"),
                    Pair("FileVersion", version), Pair("InternalName", ""), Pair("LegalCopyright", WINTRELOR_AUTHOR),
                    Pair("LegalTrademarks", ""), Pair("OriginalFilename", "Wintrelor.exe"), Pair("ProductName", ""),
                    Pair("ProductVersion", version), Pair("Comments", "Wintrelor mit bewegten Bildern")));
    // Ties the two places where a user can read the version: the command line must print exactly
    // what the record holds.
    EXPECT_EQ(ParseCommandLine({"--version"}).Output, "wintrelor " + record.StringValue("ProductVersion") + "\n");
}

TEST(VersionRecordTest, DamagedRecordsFailNamingTheLine) {
    // Each pair holds a record and the text expected in brackets in the message. An entry before
    // any section and a line without an equals sign are quoted themselves. An empty record and one
    // that stops after its fixed section are both reported as "leer".
    const std::pair<std::string, std::string> cases[] = {
        {"", "leer"},
        {"FileVersion=1\n", "FileVersion=1"},
        {"[FixedFileInfo]\nFileVersion=1\n[StringFileInfo 040704E4]\nkein Wert\n", "kein Wert"},
        {"[FixedFileInfo]\nFileVersion=1\n", "leer"},
    };
    for (const auto& [text, line] : cases) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        try {
            ParseVersionRecord(bytes);
            // Reached only if parsing did not throw. ADD_FAILURE records the failure and goes on,
            // so the remaining cases are still tried.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Der Versionsdatensatz ist beschädigt (" + line + ")");
        }
    }
}

}  // namespace
