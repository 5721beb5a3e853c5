// The embedded-resources lookup, on the program's own embedded assets, and the override
// tests use to replace them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/Resources.h"

namespace {
// These tests look up embedded resources by name and type, read one through a stream, and swap the
// whole table for a temporary one. Several compare data pointers rather than contents, which shows
// that a lookup hands out the stored bytes themselves. Text turns the first bytes of a resource
// into a string for comparing signatures, and takes fewer when the resource is shorter than asked.
std::string Text(std::span<const std::uint8_t> bytes, std::size_t count) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), std::min(count, bytes.size()));
}

TEST(ResourcesTest, NamesAndTypesAreFoundWhateverTheirCase) {
    const auto stored = FindResource("SOUND1", "WAVE");
    for (const char* name : {"Sound1", "sound1", "SoUnD1"}) {
        for (const char* type : {"WAVE", "wave", "Wave"}) {
            const auto found = FindResource(name, type);
            EXPECT_EQ(found.data(), stored.data()) << name << " / " << type;
            EXPECT_EQ(found.size(), stored.size());
        }
    }
}

TEST(ResourcesTest, AMissingNameFailsNamingItAsAsked) {
    try {
        // The mixed-case spelling matters: the message must repeat the name as the caller wrote
        // it, not a form normalised for the lookup.
        FindResource("Bild26", "GIF");
        FAIL() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_STREQ(e.what(), "Ressource Bild26 wurde nicht gefunden");
    }
    // The type is part of the key: the sound is no picture.
    EXPECT_THROW(FindResource("Sound1", "GIF"), EResNotFound);
    EXPECT_THROW(TResourceStream("Sound1", "RCDATA"), EResNotFound);
}

TEST(ResourcesTest, StreamReadsTheWholeResourceFromItsStart) {
    TResourceStream stream("Sound1", "WAVE");
    ASSERT_EQ(stream.Size(), 4486);
    EXPECT_EQ(stream.Position(), 0);
    char head[12];
    // Twelve bytes cover the start of a RIFF file: the tag at 0, a four-byte size, and the form
    // type at 8.
    stream.ReadBuffer(head, sizeof head);
    EXPECT_EQ(std::string(head, 4), "RIFF");
    EXPECT_EQ(std::string(head + 8, 4), "WAVE");
    // Read-only: the embedded bytes never change.
    EXPECT_THROW(stream.WriteBuffer(head, 1), EWriteError);
}

TEST(ResourcesTest, EveryAssetKindIsEmbedded) {
    EXPECT_EQ(Text(FindResource("TFORM1", "RCDATA"), 4), "WLF1");
    // The explicit length is needed because the signature starts with a zero byte; built from a
    // plain C string, the expected value would be empty.
    EXPECT_EQ(Text(FindResource("MAINICON", "ICON"), 4), std::string("\0\0\1\0", 4));
}

TEST(ResourcesTest, OverrideReplacesTheTableWhileItLives) {
    static const std::uint8_t bytes[] = {'G', 'I', 'F', '8', '9', 'a'};
    const auto original = FindResource("Sound1", "WAVE");
    {
        // The override replaces the table instead of adding to it, so Sound1 cannot be found
        // inside this block. Leaving the block brings the original table back, and the lookup then
        // returns the same pointer as before.
        TResourceTableOverride only({{"GIF", "BILD26", bytes, sizeof bytes}});
        EXPECT_EQ(FindResource("bild26", "gif").data(), bytes);
        EXPECT_THROW(FindResource("Sound1", "WAVE"), EResNotFound);
    }
    EXPECT_EQ(FindResource("Sound1", "WAVE").data(), original.data());
    EXPECT_THROW(FindResource("Bild26", "GIF"), EResNotFound);
}
}  // namespace
