// The embedded pictures against the asset table, one row per picture, read back with the engine.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gif/GIFImage.h"
#include "platform/core/Resources.h"
#include "platform/core/Stream.h"

namespace {

// Checks the embedded GIF pictures against a table of expected values, running one parameterised
// test per row. Rows() holds the table, with Repeat and Join spelling out the delay lists, and the
// row's name doubles as the resource name and the test name. The test loads the resource through
// the engine, compares the picture-wide values, then walks the frames and their extensions while
// counting loops, local tables and comments. Those counts are compared with the row after the
// walk. Delays needs one entry per frame, because the test indexes it by frame number.
struct PictureRow {
    const char* Name;
    int Width, Height, Frames, LoopCount;
    std::vector<int> Delays;
    int Disposal;
    int GlobalColors, LocalTables;
    int CommentFrames, CommentBytes;  // frames carrying one comment of that many bytes
};

// Test listings name the row, not its bytes.
void PrintTo(const PictureRow& row, std::ostream* os) {
    *os << row.Name;
}

// The parentheses matter: they select the count-and-value constructor, whereas braces would treat
// both numbers as elements. Repeat(20, 3) gives 20, 20, 20.
std::vector<int> Repeat(int value, int times) {
    return std::vector<int>(static_cast<size_t>(times), value);
}
// Appends the parts in order. For Bild2, {100} and Repeat(20, 3) become 100, 20, 20, 20, one delay
// for each of its 4 frames.
std::vector<int> Join(std::vector<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::vector<PictureRow>& Rows() {
    static const std::vector<PictureRow> rows = {
        {"Bild1", 31, 30, 8, 0, Repeat(16, 8), 2, 8, 0, 0, 0},
        {"Bild2", 21, 32, 4, 0, Join({{100}, Repeat(20, 3)}), 2, 32, 0, 0, 0},
        {"Bild3", 118, 119, 5, 2000, Repeat(50, 5), 2, 64, 0, 0, 0},
        {"Bild4", 41, 58, 14, 10000, Repeat(5, 14), 2, 128, 0, 0, 0},
        {"Bild5", 42, 40, 4, 1000, Repeat(10, 4), 3, 32, 0, 0, 0},
        {"Bild6", 58, 68, 2, 0, {47, 55}, 2, 16, 1, 0, 0},
        {"Bild7", 30, 45, 4, 0, {100, 20, 40, 20}, 2, 64, 0, 1, 27},
        {"Bild8", 40, 56, 3, 0, Repeat(20, 3), 2, 16, 0, 0, 0},
        {"Bild9", 84, 99, 4, 0, Repeat(20, 4), 2, 128, 0, 0, 0},
        {"Bild10", 100, 112, 4, 1000, Repeat(75, 4), 2, 128, 0, 0, 0},
        {"Bild11", 41, 55, 4, 232, Repeat(10, 4), 0, 16, 0, 0, 0},
        {"Bild12", 85, 104, 8, 10000, Join({{100}, Repeat(15, 4), {100}, Repeat(15, 2)}), 2, 16, 0, 0, 0},
        {"Bild13", 80, 60, 7, 0, Repeat(15, 7), 2, 128, 6, 0, 0},
        {"Bild14", 32, 32, 8, 0, Join({{55}, Repeat(15, 7)}), 2, 16, 0, 0, 0},
        {"Bild15", 40, 40, 5, 1000, Repeat(6, 5), 0, 64, 4, 0, 0},
        {"Bild16", 32, 32, 12, 0, {100, 20, 50, 20, 10, 20, 10, 20, 10, 20, 10, 20}, 2, 64, 0, 0, 0},
        {"Bild17", 32, 32, 32, 0, Join({Repeat(7, 30), Repeat(200, 2)}), 2, 16, 0, 0, 0},
        {"Bild18", 41, 58, 14, 10000, Repeat(5, 14), 2, 128, 0, 0, 0},
        {"Bild19", 32, 32, 25, 1000, Join({{300}, Repeat(5, 7), {10}, Repeat(20, 10), Repeat(5, 6)}), 0, 128, 0, 0, 0},
        {"Bild20", 69, 73, 5, 0, Repeat(50, 5), 2, 16, 0, 0, 0},
        {"Bild21", 50, 66, 7, 0, {65, 15, 15, 75, 15, 15, 70}, 2, 8, 3, 7, 24},
        {"Bild22", 100, 100, 6, 998, Repeat(15, 6), 2, 32, 0, 0, 0},
        {"Bild23", 81, 54, 4, 0, Repeat(10, 4), 2, 16, 0, 0, 0},
        {"Bild24", 61, 84, 8, 0, {100, 15, 12, 10, 8, 8, 10, 150}, 3, 32, 0, 0, 0},
        {"Bild25", 126, 190, 18, 0, Join({{100}, Repeat(5, 17)}), 1, 64, 0, 0, 0},
    };
    return rows;
}

class EmbeddedPicture : public testing::TestWithParam<PictureRow> {};

TEST_P(EmbeddedPicture, MatchesItsRowOfTheAssetTable) {
    const PictureRow& row = GetParam();
    const auto bytes = FindResource(row.Name, "GIF");
    // Stops here on a shorter resource, since the next check reads six bytes from the start.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    EXPECT_LE(bytes.size(), 16u * 1024);

    TReadOnlyMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TGIFImage image;
    std::vector<std::string> warnings;
    // Set before loading, so that warnings raised while the stream is read are collected too.
    image.WarningHandler = [&](TPersistent*, std::uint8_t, const std::string& m) { warnings.push_back(m); };
    image.LoadFromStream(stream);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    EXPECT_EQ(image.PictureWidth(), row.Width);
    EXPECT_EQ(image.PictureHeight(), row.Height);
    // Ends the test on a mismatch, because the loop below looks up a delay for each frame the
    // picture has.
    ASSERT_EQ(image.FrameCount(), row.Frames);
    EXPECT_EQ(image.GlobalColors()->Count(), row.GlobalColors);

    int loops = 0;
    int localTables = 0;
    int commentFrames = 0;
    int smallerFrames = 0;
    for (int i = 0; i < image.FrameCount(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        TGIFSubImage* frame = image.FrameAt(i);
        EXPECT_FALSE(frame->IsInterlaced());
        const TRect r = frame->FrameRect();
        // Right and Bottom are compared with <= because they lie one past the last pixel; a frame
        // filling the screen has Right equal to Width.
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= row.Width && r.Bottom <= row.Height);
        if (r.Width() < row.Width || r.Height() < row.Height) ++smallerFrames;
        if (frame->LocalColors()->Count() > 0) ++localTables;
        int comments = 0;
        for (int e = 0; e < frame->ExtensionItems->EntryCount(); ++e) {
            TGIFExtension* ext = frame->ExtensionItems->ExtensionAt(e);
            if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(ext)) {
                ++loops;
                EXPECT_EQ(i, 0) << "the looping extension belongs to the first frame";
                EXPECT_EQ(std::string(loop->AppSignature.begin(), loop->AppSignature.end()), "NETSCAPE2.0");
                EXPECT_EQ(loop->LoopCount, row.LoopCount);
            }
            if (auto* comment = dynamic_cast<TGIFCommentExtension*>(ext)) {
                ++comments;
                size_t size = 0;
                // The text may be spread over several lines, so the row's byte count is compared
                // with their sum.
                for (const auto& line : comment->TextLines) size += line.size();
                EXPECT_EQ(static_cast<int>(size), row.CommentBytes);
            }
        }
        // With at most one comment per frame, the running total equals the number of frames that
        // carry one.
        EXPECT_LE(comments, 1);
        commentFrames += comments;

        TGIFGraphicControlExtension* control = frame->Control();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->FrameDelay(), row.Delays.at(static_cast<size_t>(i)));
        EXPECT_EQ(control->DisposalMethod(), row.Disposal);
        // The one exception in the table: the first frame of Bild19 has no transparent colour and
        // must cover the whole screen. Every other frame must have one.
        const bool opaqueFirst = std::string(row.Name) == "Bild19" && i == 0;
        EXPECT_EQ(control->HasTransparentColor(), !opaqueFirst);
        if (opaqueFirst) {
            EXPECT_EQ(r, MakeRect(0, 0, row.Width, row.Height));
        } else {
            // The index must name an entry of the map in use; with 16 colours, 15 is the highest
            // allowed.
            EXPECT_LT(control->TransparentIndex(), frame->EffectiveMap()->Count());
        }
    }
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(localTables, row.LocalTables);
    EXPECT_EQ(commentFrames, row.CommentFrames);
    // One smaller frame is enough. Were all of them full size, the bounds check above would say
    // nothing about placement.
    EXPECT_GT(smallerFrames, 0) << "frames are meant to be placed inside the screen";
}

// The last argument names each test after its picture. GoogleTest needs these names to be unique
// and made of letters, digits or underscores, which a new row's Name must respect.
INSTANTIATE_TEST_SUITE_P(AssetTable, EmbeddedPicture, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<PictureRow>& info) { return std::string(info.param.Name); });

}  // namespace
