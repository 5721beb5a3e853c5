// The embedded assets as files: the committed ones are exactly what the generator writes,
// and the sound, icon and window layout have the shape the program relies on. Checked on
// the real assets, since a hand-made fixture could not show that the generator drifted.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/FormLayout.h"
#include "platform/core/FileBytes.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/Resources.h"
#include "tests/support/ProgramRun.h"

namespace fs = std::filesystem;

namespace {
// Paths come back relative to the root and with forward slashes, so the sets from two different
// roots compare equal when the trees match. Directories themselves are not listed, so an empty one
// goes unnoticed.
std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).generic_string());
    }
    return files;
}

// JPEG stores its numbers high byte first, unlike the WAV, icon and bitmap fields read with
// LoadU16 and LoadU32: 0x03 0x20 gives 800. The caller must make sure that at + 1 is inside the
// data.
std::uint32_t BE16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (b[at] << 8) | b[at + 1];
}

std::vector<std::uint8_t> Resource(const char* name, const char* type) {
    const auto bytes = FindResource(name, type);
    return {bytes.begin(), bytes.end()};
}

TEST(AssetsTest, CommittedAssetsAreExactlyWhatTheGeneratorWrites) {
    const fs::path out = testsupport::UniqueTempPath("wintrelor-assets");
    // Files left there by an earlier run would show up as extra names in the set comparison below.
    fs::remove_all(out);
    ASSERT_EQ(testsupport::RunProgram(MAKE_ASSETS_EXE, {out.string()}), 0) << MAKE_ASSETS_EXE << " " << out;
    const fs::path committed = ASSETS_DIR;
    std::set<std::string> committedFiles = FilesUnder(committed);
    // The one committed file that the generator is not expected to write.
    committedFiles.erase("README.md");
    EXPECT_EQ(FilesUnder(out), committedFiles);
    for (const std::string& file : FilesUnder(out)) {
        EXPECT_TRUE(ReadFileBytes(out / file) == ReadFileBytes(committed / file))
            << file << " differs from its generator";
    }
    fs::remove_all(out);
}

TEST(AssetsTest, SoundIsAShortMonoPCMWave) {
    const auto wav = Resource("Sound1", "WAVE");
    // 44 header bytes plus 4442 samples. The fixed offsets below rely on this size, hence the
    // assertion that ends the test.
    ASSERT_EQ(wav.size(), 4486u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 4486 - 8.
    EXPECT_EQ(LoadU32(wav, 4), 4478u);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(LoadU32(wav, 16), 16u);
    EXPECT_EQ(LoadU16(wav, 20), 1u);      // PCM
    EXPECT_EQ(LoadU16(wav, 22), 1u);      // mono
    EXPECT_EQ(LoadU32(wav, 24), 22050u);  // samples per second
    EXPECT_EQ(LoadU32(wav, 28), 22050u);  // bytes per second
    EXPECT_EQ(LoadU16(wav, 32), 1u);      // block alignment
    EXPECT_EQ(LoadU16(wav, 34), 8u);      // bits per sample
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(LoadU32(wav, 40), 4442u);
    // It rings: well away from silence early on, and back near it at the end.
    int loud = 0;
    // 8-bit PCM is unsigned with silence at 128, so a sample counts as loud below 88 or above 168.
    // The 1000 samples after the header cover about 45 ms.
    for (std::size_t i = 44; i < 44 + 1000; ++i) loud += std::abs(int(wav[i]) - 128) > 40;
    EXPECT_GT(loud, 100);
    EXPECT_NEAR(int(wav.back()), 128, 2);
}

TEST(AssetsTest, IconIsOne32x32ImageOf16Colours) {
    const auto ico = Resource("MAINICON", "ICON");
    ASSERT_EQ(LoadU16(ico, 2), 1u);  // an icon
    ASSERT_EQ(LoadU16(ico, 4), 1u);  // one image
    EXPECT_EQ(ico[6], 32);
    EXPECT_EQ(ico[7], 32);
    EXPECT_EQ(ico[8], 16);
    EXPECT_EQ(LoadU16(ico, 12), 4u);
    // 40 bytes of bitmap header, 16 * 4 of palette, 512 of 4-bit pixels and 128 of mask.
    EXPECT_EQ(LoadU32(ico, 14), 744u);
    EXPECT_EQ(ico.size(), LoadU32(ico, 18) + 744);
    // Some of it is see-through, most of it is not.
    std::size_t clearBits = 0;
    // The last 128 bytes are the mask, one bit for each of the 1024 pixels; a set bit lets the
    // background through.
    for (std::size_t i = ico.size() - 128; i < ico.size(); ++i) clearBits += std::popcount(ico[i]);
    EXPECT_GT(clearBits, 200u);
    EXPECT_LT(clearBits, 900u);
}

TEST(AssetsTest, LayoutHoldsTheBackgroundTheIconAndTheGlyph) {
    const TFormLayout layout = ReadFormLayout(FindResource("TFORM1", "RCDATA"));
    EXPECT_EQ(layout.BackgroundClass, "TJPEGImage");
    EXPECT_EQ(layout.Icon, Resource("MAINICON", "ICON"));

    const auto& bmp = layout.Glyph;
    // 14 + 40 header bytes, 64 of palette and 128 of pixels, which puts the palette at 54 and the
    // pixels at 118.
    ASSERT_EQ(bmp.size(), 246u);
    EXPECT_EQ(LoadU32(bmp, 18), 16u);
    EXPECT_EQ(LoadU32(bmp, 22), 16u);
    EXPECT_EQ(LoadU16(bmp, 28), 4u);
    EXPECT_EQ(bmp[54 + 7 * 4 + 2], 192);  // palette entry 7, silver, is the background...
    // A positive height means rows are stored bottom-up, and the high nibble is the left pixel of
    // its byte.
    EXPECT_EQ(bmp[118] >> 4, 7);          // ...of the bottom-left pixel

    // Baseline JPEG, JFIF 1.00 at 106 dpi, one comment, 800 x 500, 4:2:0.
    const auto& jpeg = layout.Background;
    ASSERT_EQ(BE16(jpeg, 0), 0xFFD8u);
    int comments = 0;
    bool sawFrame = false;
    // Walks the segments from just after the start marker and stops at the frame header, before
    // the scan data, which has no segment lengths to follow.
    for (std::size_t at = 2; at + 4 < jpeg.size() && !sawFrame;) {
        ASSERT_EQ(jpeg[at], 0xFF);
        const int marker = jpeg[at + 1];
        const std::size_t length = BE16(jpeg, at + 2);
        if (marker == 0xE0) {
            // The explicit length 5 keeps the terminating zero, which is part of the identifier.
            EXPECT_EQ(std::string(jpeg.begin() + at + 4, jpeg.begin() + at + 9), std::string("JFIF\0", 5));
            EXPECT_EQ(jpeg[at + 9], 1);
            EXPECT_EQ(jpeg[at + 10], 0);
            EXPECT_EQ(jpeg[at + 11], 1);  // dots per inch
            EXPECT_EQ(BE16(jpeg, at + 12), 106u);
            EXPECT_EQ(BE16(jpeg, at + 14), 106u);
        }
        if (marker == 0xFE) ++comments;
        // Only a baseline frame header has this marker; with another kind sawFrame stays false and
        // the check after the loop fails.
        if (marker == 0xC0) {
            sawFrame = true;
            EXPECT_EQ(jpeg[at + 4], 8);
            // Height comes before width in the frame header.
            EXPECT_EQ(BE16(jpeg, at + 5), 500u);
            EXPECT_EQ(BE16(jpeg, at + 7), 800u);
            EXPECT_EQ(jpeg[at + 9], 3);
            // Luma is sampled 2 x 2 against 1 x 1 for both chroma components, which is 4:2:0.
            EXPECT_EQ(jpeg[at + 11], 0x22);
            EXPECT_EQ(jpeg[at + 14], 0x11);
            EXPECT_EQ(jpeg[at + 17], 0x11);
        }
        // The length counts its own two bytes but not the marker: a segment of length 16 at 2 is
        // followed by one at 20.
        at += 2 + length;
    }
    EXPECT_TRUE(sawFrame);
    EXPECT_EQ(comments, 1);
}

TEST(FormLayoutTest, ReadsWhatItWrote) {
    // The icon bytes begin like a real icon header, since the reader refuses others, as the last
    // case of the next test shows.
    const TFormLayout layout{"TJPEGImage", {1, 2, 3}, {0, 0, 1, 0, 9}, {'B', 'M', 7}};
    const TFormLayout read = ReadFormLayout(WriteFormLayout(layout));
    EXPECT_EQ(read.BackgroundClass, layout.BackgroundClass);
    EXPECT_EQ(read.Background, layout.Background);
    EXPECT_EQ(read.Icon, layout.Icon);
    EXPECT_EQ(read.Glyph, layout.Glyph);
}

TEST(FormLayoutTest, DamagedLayoutsFailClearly) {
    const auto good = WriteFormLayout({"TJPEGImage", {1, 2, 3}, {0, 0, 1, 0, 9}, {'B', 'M', 7}});
    // Tries every proper prefix, the empty one included; the full length is left out because it is
    // valid.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_THROW(ReadFormLayout(std::span(good.data(), cut)), EFormLayoutError) << "cut at " << cut;
    }
    auto longer = good;
    longer.push_back(0);
    EXPECT_THROW(ReadFormLayout(longer), EFormLayoutError);
    auto wrongMagic = good;
    wrongMagic[3] = '2';
    EXPECT_THROW(ReadFormLayout(wrongMagic), EFormLayoutError);
    auto hugeCount = good;
    // Skips four magic bytes, one byte before the class name and its 10 characters, then takes the
    // fourth byte of the count.
    hugeCount[4 + 1 + 10 + 3] = 0xFF;  // the background's count, far beyond the data
    // A plain try block lets the message be checked too: it must name the damaged part.
    try {
        ReadFormLayout(hugeCount);
        FAIL();
    } catch (const EFormLayoutError& e) {
        EXPECT_STREQ(e.what(), "Das Fensterlayout ist beschädigt (Hintergrundbild)");
    }
    const auto iconless = WriteFormLayout({"TJPEGImage", {1}, {'B', 'M'}, {'B', 'M'}});
    EXPECT_THROW(ReadFormLayout(iconless), EFormLayoutError);
}
}  // namespace
