// The contact sheet: every frame of every picture as a viewer shows it (disposal methods
// applied), scaled up over the night-blue background, with the picture's name and timing.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/make-assets/Pictures.h"
#include "tools/make-assets/PngFile.h"

namespace {

constexpr int Scale = 3;
constexpr int SheetWidth = 1900;
constexpr int Margin = 16;
constexpr int Gap = 12;
constexpr int TextScale = 2;
constexpr int LineHeight = 8 * TextScale;

struct Image {
    Image(int w, int h, art::Rgb fill) : Width(w), Height(h), Pixels(static_cast<size_t>(w) * h, fill) {}
    // Clips silently, so callers may draw borders, text and frames over an edge. Get has no such
    // check and needs coordinates inside the image.
    void Set(int x, int y, art::Rgb c) {
        if (x >= 0 && y >= 0 && x < Width && y < Height) Pixels[static_cast<size_t>(y) * Width + x] = c;
    }
    art::Rgb Get(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    int Width;
    int Height;
    std::vector<art::Rgb> Pixels;
};

// 5 x 7 glyphs for the few characters the labels use; a descender hangs two rows below.
const std::map<char, std::vector<const char*>>& Glyphs() {
    // Rows run from top to bottom, and DrawText reads five characters of each, so a shorter row
    // would be read past its end. Row counts may differ: p has nine.
    static const std::map<char, std::vector<const char*>> glyphs = {
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
        {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
        {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
        {'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
        {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
        {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#...#"}},
        {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
        {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
    };
    return glyphs;
}

void DrawText(Image& img, int x, int y, const std::string& text, art::Rgb colour) {
    for (char ch : text) {
        auto it = Glyphs().find(ch);
        if (it != Glyphs().end()) {
            for (int gy = 0; gy < static_cast<int>(it->second.size()); ++gy)
                for (int gx = 0; gx < 5; ++gx)
                    if (it->second[gy][gx] == '#')
                        for (int sy = 0; sy < TextScale; ++sy)
                            for (int sx = 0; sx < TextScale; ++sx)
                                img.Set(x + gx * TextScale + sx, y + gy * TextScale + sy, colour);
        }
        // Five columns and a blank one, doubled, make 12 pixels. The step is outside the test, so
        // a character without a glyph, such as a space, leaves an empty cell.
        x += 6 * TextScale;
    }
}

// The screen after each frame, as a viewer composes it.
std::vector<Image> PlayFrames(const art::Picture& p) {
    // Frame i and stored frame i belong together: the first gives colours, opacity and disposal,
    // the second the rectangle and its indices.
    const std::vector<art::StoredFrame> stored = art::StoreFrames(p);
    Image screen(p.Width, p.Height, art::NightBlue);
    std::vector<Image> shots;
    for (size_t i = 0; i < stored.size(); ++i) {
        const art::Frame& f = p.Frames[i];
        const art::StoredFrame& s = stored[i];
        const std::vector<art::Rgb>& colours = f.LocalColors.empty() ? p.GlobalColors : f.LocalColors;
        // Taken before the frame is painted, because disposal 3 goes back to this state.
        const Image before = screen;
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x) {
                const std::uint8_t c = s.Indices[static_cast<size_t>(y) * s.Width + x];
                // Skipping the pixel lets earlier frames show through. In an opaque frame the same
                // index is an ordinary colour and is looked up like the others.
                if (c == art::Clear && !f.Opaque) continue;
                screen.Set(s.Left + x, s.Top + y, colours.at(c));
            }
        // The shot is copied before disposal, which changes only what the next frame is painted
        // on.
        shots.push_back(screen);
        // Disposal 2 clears just this frame's rectangle to the background; values other than 2 and
        // 3 leave the frame standing.
        if (f.Disposal == 2) {
            for (int y = 0; y < s.Height; ++y)
                for (int x = 0; x < s.Width; ++x) screen.Set(s.Left + x, s.Top + y, art::NightBlue);
        } else if (f.Disposal == 3) {
            screen = before;
        }
    }
    return shots;
}

void WritePng(const Image& img, const std::string& file) {
    WritePngFile(file, img.Width, img.Height, 3, TPngPacking::Default, [&](int y, std::uint8_t* row) {
        for (int x = 0; x < img.Width; ++x) {
            const art::Rgb c = img.Get(x, y);
            row[x * 3] = c.R;
            row[x * 3 + 1] = c.G;
            row[x * 3 + 2] = c.B;
        }
    });
}

}  // namespace

void WriteContactSheet(const std::string& pngFile) {
    const art::Rgb ink{230, 230, 200};
    const art::Rgb dim{120, 130, 170};
    const art::Rgb frameEdge{40, 52, 96};
    struct Placed {
        int X, Y;
        const Image* Shot;
        int Delay;
    };
    std::vector<std::vector<Image>> shots;
    const std::vector<art::Picture> pictures = DrawPictures();
    // All shots exist before the layout takes pointers into them. Growing shots or one of its
    // inner vectors later could leave Placed::Shot dangling.
    for (const auto& p : pictures) shots.push_back(PlayFrames(p));

    // Lay out first, then paint.
    std::vector<Placed> placed;
    std::vector<std::pair<int, const art::Picture*>> labels;
    int y = Margin;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const art::Picture& p = pictures[i];
        labels.emplace_back(y, &p);
        // Room for the label: a p is 9 rows or 18 pixels tall, and the frame border starts 21
        // pixels down, at the new y - 1.
        y += LineHeight + 6;
        const int w = p.Width * Scale;
        const int h = p.Height * Scale;
        int x = Margin;
        for (size_t f = 0; f < shots[i].size(); ++f) {
            // Starts a new row when the frame would cross the right margin. At a picture width of
            // 100, w is 300 and x goes 16, 328 and on to 1576, so six fit. The second test keeps a
            // picture wider than the sheet from leaving an empty row before its first frame.
            if (x + w > SheetWidth - Margin && x > Margin) {
                x = Margin;
                y += h + LineHeight + Gap;
            }
            placed.push_back(Placed{x, y, &shots[i][f], p.Frames[f].Delay});
            x += w + Gap;
        }
        y += h + LineHeight + Gap * 2;
    }
    // The height is known only now, after the last row, which is why painting waits for the
    // layout.
    Image sheet(SheetWidth, y + Margin, art::Rgb{10, 14, 32});
    for (const auto& [ly, p] : labels) {
        // The disposal shown is that of the first frame, so a picture needs at least one.
        DrawText(sheet, Margin, ly,
                 p->Name + " " + std::to_string(p->Width) + "x" + std::to_string(p->Height) + " loop" +
                     std::to_string(p->LoopCount) + " disp" + std::to_string(p->Frames[0].Disposal),
                 ink);
    }
    for (const auto& pl : placed) {
        const Image& s = *pl.Shot;
        // The border lies one pixel outside the picture, from -1 to the scaled size, so it hides
        // none of the picture.
        for (int x = -1; x <= s.Width * Scale; ++x) {
            sheet.Set(pl.X + x, pl.Y - 1, frameEdge);
            sheet.Set(pl.X + x, pl.Y + s.Height * Scale, frameEdge);
        }
        for (int yy = -1; yy <= s.Height * Scale; ++yy) {
            sheet.Set(pl.X - 1, pl.Y + yy, frameEdge);
            sheet.Set(pl.X + s.Width * Scale, pl.Y + yy, frameEdge);
        }
        // Integer division repeats each source pixel in a 3 x 3 block: columns 0 to 2 of the
        // enlarged frame read source column 0.
        for (int yy = 0; yy < s.Height * Scale; ++yy)
            for (int x = 0; x < s.Width * Scale; ++x) sheet.Set(pl.X + x, pl.Y + yy, s.Get(x / Scale, yy / Scale));
        DrawText(sheet, pl.X, pl.Y + s.Height * Scale + 3, std::to_string(pl.Delay * 12) + "ms", dim);
    }
    WritePng(sheet, pngFile);
}
