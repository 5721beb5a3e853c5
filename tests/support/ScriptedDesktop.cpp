// The scripted desktop's recording and its small digit font.
#include "tests/support/ScriptedDesktop.h"

#include <array>
#include <cstdint>

#include "platform/vcl/Controls.h"

namespace {
// 5 x 7 patterns, bit 4 the leftmost column; drawn doubled into the cell.
constexpr std::array<std::array<std::uint8_t, 7>, 10> digitRows{{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
}};
// A hollow box stands for every character that is not an ASCII digit, the space included, so a
// drawn label shows where letters are but not which ones.
constexpr std::array<std::uint8_t, 7> otherRows{0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

// Counts characters, not bytes: "Größe" takes seven bytes in UTF-8 and counts as 5. DrawText skips
// the same bytes, so the measured width and the drawn advance agree.
int CharacterCount(const std::string& text) {
    int count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;  // UTF-8 continuation bytes belong to the character before
    }
    return count;
}

// For calls that carry only text; the position and the rectangle stay at their defaults. Popups
// and invalidations need one of those and fill the record themselves.
void Record(std::vector<TDesktopCall>& calls, TDesktopCallKind kind, std::string title, std::string text) {
    calls.push_back(TDesktopCall{kind, std::move(title), std::move(text), {}, {}});
}
}  // namespace

// Returns copies in the order of the calls, so the result does not change when more calls are
// recorded.
std::vector<TDesktopCall> TScriptedDesktop::CallsOf(TDesktopCallKind kind) const {
    std::vector<TDesktopCall> result;
    for (const TDesktopCall& call : Calls) {
        if (call.Kind == kind) result.push_back(call);
    }
    return result;
}

std::vector<TDesktopCall> TScriptedDesktop::Interactions() const {
    std::vector<TDesktopCall> result;
    for (const TDesktopCall& call : Calls) {
        if (call.Kind != TDesktopCallKind::Invalidate) result.push_back(call);
    }
    return result;
}

// The call is recorded before the hook runs, so code in the hook already finds this message in
// Calls.
void TScriptedDesktop::ShowMessage(const std::string& title, const std::string& text) {
    Record(Calls, TDesktopCallKind::Message, title, text);
    if (WhileMessageShown) WhileMessageShown();
}

void TScriptedDesktop::ShowError(const std::string& title, const std::string& text) {
    Record(Calls, TDesktopCallKind::Error, title, text);
}

// The popup is recorded even when it is dismissed, which any choice outside the menu's items does.
// PopupChoice is not reset, so later popups pick the same index until the test changes it.
void TScriptedDesktop::ShowPopup(TForm&, TPopupMenu& menu, TPoint clientPos) {
    Calls.push_back(TDesktopCall{TDesktopCallKind::Popup, {}, menu.Name, clientPos, {}});
    if (PopupChoice < 0 || PopupChoice >= static_cast<int>(menu.Items.size())) return;
    TMenuItem& item = *menu.Items[static_cast<std::size_t>(PopupChoice)];
    // The mark flips before the handler runs, so OnClick sees the new state.
    if (item.Checkable) item.Checked = !item.Checked;
    if (item.OnClick) item.OnClick();
}

void TScriptedDesktop::PlaySoundResource(const std::string& name) {
    Record(Calls, TDesktopCallKind::Sound, {}, name);
}

// The address is recorded whether or not a browser takes it, so a test of the failing case can
// still check what was tried.
bool TScriptedDesktop::OpenURL(const std::string& url) {
    Record(Calls, TDesktopCallKind::URL, {}, url);
    return HasBrowser;
}

void TScriptedDesktop::Invalidate(const TRect& rect) {
    Calls.push_back(TDesktopCall{TDesktopCallKind::Invalidate, {}, {}, {}, rect});
}

// The font is ignored: "12" measures 22 x 18, and an empty text is 0 wide but still 18 high.
TPoint TScriptedDesktop::MeasureText(const TFontSpec&, const std::string& text) {
    return TPoint{CellWidth * CharacterCount(text), CellHeight};
}

void TScriptedDesktop::DrawText(const TSurface& surface, const TRect& clip, TPoint at, const TFontSpec&, COLORREF color,
                                const std::string& text) {
    // Clipping to the surface as well as to clip keeps the pixel index below inside the buffer,
    // even for text that starts at a negative position.
    const TRect bounds = IntersectRects(clip, TRect{0, 0, surface.Width, surface.Height});
    int cellLeft = at.X;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;
        const auto& rows = (c >= '0' && c <= '9') ? digitRows[c - '0'] : otherRows;
        for (int row = 0; row < 14; ++row) {
            for (int column = 0; column < 10; ++column) {
                // Halving both counters doubles the 5 x 7 pattern to 10 x 14: columns 0 and 1 test
                // bit 0x10, columns 8 and 9 test bit 0x01. Unset bits leave the pixel beneath as
                // it was.
                if ((rows[row / 2] & (0x10 >> (column / 2))) == 0) continue;
                const int x = cellLeft + column;
                // The 14 rows sit in the 18 high cell with two free rows above and two below.
                const int y = at.Y + 2 + row;
                if (bounds.Contains(x, y)) surface.Pixels[static_cast<std::size_t>(y) * surface.Width + x] = color;
            }
        }
        cellLeft += CellWidth;
    }
}
