/*
 * Carries out the calendar's desktop requests through the native calls, converting fonts,
 * rectangles and menu items into their plain types on the way. The window pointer is borrowed, not
 * owned, and is null until SetWindow supplies one. Popups and repaints do nothing without it,
 * while boxes and links pass it on even when null. Measuring and drawing text do not use it.
 */
#include "ui/win32/Win32Desktop.h"

#include "platform/core/Resources.h"
#include "platform/vcl/Controls.h"
#include "ui/win32/NativeUi.h"

namespace {

TNativeFont NativeFontOf(const TFontSpec& font) {
    return TNativeFont{font.Name, font.PixelHeight, font.Bold};
}

}  // namespace

void Win32Desktop::ShowMessage(const std::string& title, const std::string& text) {
    NativeShowBox(window_, title, text, false);
}

void Win32Desktop::ShowError(const std::string& title, const std::string& text) {
    NativeShowBox(window_, title, text, true);
}

void Win32Desktop::ShowPopup(TForm& /*form*/, TPopupMenu& menu, TPoint clientPos) {
    if (window_ == nullptr) return;
    std::vector<TNativeMenuItem> items;
    for (const auto& item : menu.Items) {
        // The glyph is passed as a pointer into the menu item's own buffer, so the menu's items
        // must stay unchanged until NativeShowMenu returns.
        items.push_back(TNativeMenuItem{item->Caption, item->GlyphBmp.data(), item->GlyphBmp.size(), item->Checkable,
                                        item->Checked});
    }
    // The items were added in the menu's order, so the result indexes menu.Items directly: 2 is
    // the third entry. A negative or too large result leaves the menu's state alone and runs no
    // handler.
    const int chosen = NativeShowMenu(*window_, clientPos.X, clientPos.Y, items);
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= menu.Items.size()) return;
    // The handler runs after the menu has closed, so an error reaches the caller's error
    // handling like any other handler's.
    TMenuItem& item = *menu.Items[static_cast<std::size_t>(chosen)];
    // The mark flips before the handler runs, so OnClick already sees the new state.
    if (item.Checkable) item.Checked = !item.Checked;
    if (item.OnClick) item.OnClick();
}

void Win32Desktop::PlaySoundResource(const std::string& name) {
    try {
        const std::span<const std::uint8_t> wave = FindResource(name, "WAVE");
        NativePlayWave(wave.data(), wave.size());
    } catch (const std::exception&) {
        // A missing sound stays silent, like a sound that cannot be played.
        NativePlayWave(nullptr, 0);
    }
}

bool Win32Desktop::OpenURL(const std::string& url) {
    return NativeOpenUrl(window_, url);
}

void Win32Desktop::Invalidate(const TRect& rect) {
    if (window_ != nullptr) window_->Invalidate(TViewRect{rect.Left, rect.Top, rect.Right, rect.Bottom});
}

TPoint Win32Desktop::MeasureText(const TFontSpec& font, const std::string& text) {
    TPoint size;
    // The width and height come back through the last two arguments, so the point returned here is
    // a size, not a position.
    NativeMeasureText(NativeFontOf(font), text, size.X, size.Y);
    return size;
}

void Win32Desktop::DrawText(const TSurface& surface, const TRect& clip, TPoint at, const TFontSpec& font,
                            COLORREF color, const std::string& text) {
    NativeDrawText(surface.Pixels, surface.Width, surface.Height,
                   TViewRect{clip.Left, clip.Top, clip.Right, clip.Bottom}, at.X, at.Y, NativeFontOf(font), color,
                   text);
}
