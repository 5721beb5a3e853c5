// gifinfo --frames: the composed frames of the first pass, read back from the PNG files.
// The tool runs as its own process on small pictures built through the model and saved,
// so every pixel of each step is known.
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "RenderFixtures.h"
#include "tests/support/ProgramRun.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;

// Runs the gifinfo program on small GIFs saved by the tests and compares the PNG files it writes,
// pixel by pixel, with pictures worked out by hand. A test builds a picture, Run saves it and
// starts the tool in the fixture's temporary directory, and Frames then reads the numbered files
// back through ReadPng. Run has to come before Frames, and it doesn't empty the output directory
// between calls. A PNG that can't be read comes back as an empty vector with the size left
// untouched, which the size checks in Frames report.
std::vector<COLORREF> ReadPng(const fs::path& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<COLORREF> pixels;
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
        pixels.push_back(RGBColor(bytes[i], bytes[i + 1], bytes[i + 2]));
    return pixels;
}

class GifinfoFrames : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::UniqueTempPath("wl-frames");
        // Files left from an earlier run must go, or Frames could count old PNG files as new
        // output.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // gifinfo's exit code; its error output in errors_.
    int Run(TGIFImage& picture, const std::vector<std::string>& options = {}) {
        const fs::path file = dir_ / "in.gif";
        picture.SaveToNamedFile(file.string());
        std::vector<std::string> arguments = options;
        for (const std::string& word : {std::string("--frames"), (dir_ / "out").string(), file.string()})
            arguments.push_back(word);
        // The tests search the error text for fixed wording and for "4.0" with a point, so the
        // tool must not follow the locale of the machine.
        testsupport::SetEnvironment("LC_ALL", "C");
        const int code = testsupport::RunProgram(GIFINFO_PATH, arguments, dir_ / "errors");
        std::ifstream in(dir_ / "errors");
        errors_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return code;
    }
    std::string errors_;

    std::vector<std::vector<COLORREF>> Frames(int width, int height) {
        std::vector<std::vector<COLORREF>> frames;
        // Counts up from frame000.png to the first missing number, so an empty output directory
        // gives no frames and a file after a gap would go unseen.
        for (int i = 0;; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "frame%03d.png", i);
            if (!fs::exists(dir_ / "out" / name)) break;
            int w = 0, h = 0;
            frames.push_back(ReadPng(dir_ / "out" / name, w, h));
            EXPECT_EQ(w, width);
            EXPECT_EQ(h, height);
        }
        return frames;
    }

    fs::path dir_;
};

TEST_F(GifinfoFrames, WritesOneComposedImagePerFrameStepOfTheFirstPass) {
    auto picture = MakePalettedPicture(6, 4, DefaultPaintFlags);
    picture->ScreenHeader->ScreenDescriptor.BackgroundIndex = 3;
    AddLoop(*AddFrame(*picture, FrameDef(0, 0, 6, 4, 10, 1)), 0);  // endless in a viewer
    FrameDef holes(1, 1, 2, 2, 10, 2);
    holes.Fill = 2;
    holes.Transparent = 7;
    // Index 7 is this frame's transparent index, so its top left pixel, at (1, 1) on the screen,
    // keeps the red of the first frame.
    AddFrame(*picture, holes)->Indices()[0] = 7;
    FrameDef last(4, 0, 2, 2, 10, 3);
    last.Fill = 4;
    AddFrame(*picture, last);
    ASSERT_EQ(Run(*picture), 0);

    const COLORREF R = Palette[1], G = Palette[2], B = Palette[3], Y = Palette[4];
    const std::vector<std::vector<COLORREF>> expected = {
        {R, R, R, R, R, R, /**/ R, R, R, R, R, R, /**/ R, R, R, R, R, R, /**/ R, R, R, R, R, R},
        {R, R, R, R, R, R, /**/ R, R, G, R, R, R, /**/ R, G, G, R, R, R, /**/ R, R, R, R, R, R},
        // The second frame's area is back to the background, the third frame is on top.
        {R, R, R, R, Y, Y, /**/ R, B, B, R, Y, Y, /**/ R, B, B, R, R, R, /**/ R, R, R, R, R, R},
    };
    EXPECT_EQ(Frames(6, 4), expected);
}

TEST_F(GifinfoFrames, AStillPictureGivesOneImage) {
    auto picture = MakePalettedPicture(3, 2, DefaultPaintFlags);
    // The frame starts at column 1, so column 0 stays uncovered and must show the background
    // colour, index 7.
    FrameDef still(1, 0, 2, 2);
    still.Fill = 0;
    AddFrame(*picture, still)->Indices()[0] = 5;
    picture->ScreenHeader->ScreenDescriptor.BackgroundIndex = 7;
    ASSERT_EQ(Run(*picture), 0);
    const COLORREF W = Palette[7], C = Palette[5], K = Palette[0];
    EXPECT_EQ(Frames(3, 2), (std::vector<std::vector<COLORREF>>{{W, C, K, W, K, K}}));
}

TEST_F(GifinfoFrames, APictureWithoutAnyColourTableIsComposedInBlackAndWhite) {
    auto picture = MakePalettedPicture(2, 1, DefaultPaintFlags);
    // With the global table emptied and no local tables, index 0 must come out black and index 1
    // white.
    picture->GlobalColors()->ClearColors();
    FrameDef first(0, 0, 2, 1, 10, 1);
    first.Pixels = {1, 0};
    AddFrame(*picture, first);
    FrameDef second(1, 0, 1, 1, 10, 1);
    second.Fill = 1;
    AddFrame(*picture, second);
    ASSERT_EQ(Run(*picture), 0) << errors_;
    const COLORREF W = RGBColor(255, 255, 255), K = RGBColor(0, 0, 0);
    EXPECT_EQ(Frames(2, 1), (std::vector<std::vector<COLORREF>>{{W, K}, {W, W}}));
}

TEST_F(GifinfoFrames, AFailureIsToldAndEndsWithAnExitCode) {
    // The canvas alone (4 MiB) is over a limit of 1 MiB.
    auto picture = MakePalettedPicture(1024, 1024, DefaultPaintFlags);
    AddFrame(*picture, FrameDef(0, 0, 1, 1, 10, 1));
    AddFrame(*picture, FrameDef(0, 0, 1, 1, 10, 1));
    EXPECT_EQ(Run(*picture, {"--max-memory", "1"}), 1);
    EXPECT_NE(errors_.find("Canvas of 1024 x 1024 pixels needs 4.0 MiB"), std::string::npos) << errors_;
    EXPECT_TRUE(Frames(1024, 1024).empty());
    // What the pictures of all frame steps hold is bounded by four times the limit:
    // five steps of 500 x 500 (3.6 MiB as RGB) pass under 1 MiB, six do not.
    auto many = MakePalettedPicture(500, 500, DefaultPaintFlags);
    // The canvas of 500 x 500 x 4 = 1,000,000 bytes still fits into 1 MiB, so the sum of the
    // pictures decides: five make 3,750,000 bytes of RGB and six make 4,500,000, against a bound
    // of 4,194,304.
    for (int i = 0; i < 5; ++i) AddFrame(*many, FrameDef(0, 0, 1, 1, 10, 1));
    EXPECT_EQ(Run(*many, {"--max-memory", "1"}), 0) << errors_;
    AddFrame(*many, FrameDef(0, 0, 1, 1, 10, 1));
    EXPECT_EQ(Run(*many, {"--max-memory", "1"}), 1);
    EXPECT_NE(errors_.find("6 frames of 500 x 500 pixels would make 4 MiB of pictures"), std::string::npos) << errors_;
    EXPECT_EQ(Run(*many, {"--max-memory", "0"}), 0) << "no limit: " << errors_;
    // A malformed option value ends with exit code 2, apart from the 1 of a picture that is over
    // the limit.
    EXPECT_EQ(Run(*picture, {"--max-memory", "x"}), 2);
    EXPECT_NE(errors_.find("not a whole number of MiB"), std::string::npos) << errors_;
}

}  // namespace
}  // namespace render_test
