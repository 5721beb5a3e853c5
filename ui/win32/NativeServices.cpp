// The desktop's Win32 calls: boxes, the popup menu, the door sound, the web link and the
// label text.
// windows.h first: the others build on its types.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "platform/core/BmpIcoParser.h"
#include "platform/os/Win32Text.h"
#include "ui/win32/NativeUi.h"
#include "ui/win32/NativeWindowImpl.h"
#include "ui/win32/ViewGeometry.h"

namespace {

HWND HandleOf(TNativeWindow* window) {
    return window != nullptr ? static_cast<HWND>(window->Handle()) : nullptr;
}

// The glyph as an opaque bitmap of side x side device pixels (each of its pixels a
// square, so the house stays pixel art at every size), and its bottom-left colour, which
// marks the background: the menu draws it transparently (WM_DRAWITEM). Nothing for
// damaged data.
TMenuGlyph GlyphBitmap(const std::uint8_t* bmp, std::size_t size, int side) {
    if (bmp == nullptr || size == 0) return {};
    const std::optional<dib::TDib> glyph = dib::ReadBmpFile(std::span(bmp, size), 256);
    if (!glyph || glyph->Width <= 0 || glyph->Height <= 0) return {};
    auto colourAt = [&](int x, int y) -> std::uint32_t {
        const std::uint8_t* row = glyph->Row(y);
        if (glyph->Bits <= 8) {
            const unsigned index = dib::IndexAt(row, x, glyph->Bits);
            if (index >= glyph->Colors.size()) return 0;
            const dib::TDibColor& c = glyph->Colors[index];
            return (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
        }
        const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(glyph->Bits / 8);
        return (std::uint32_t{row[at + 2]} << 16) | (std::uint32_t{row[at + 1]} << 8) | row[at];
    };
    const TBitFieldsInfo info = InfoFor(side, side, false);
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return {};
    auto* out = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            out[static_cast<std::size_t>(y) * side + x] = colourAt(x * glyph->Width / side, y * glyph->Height / side);
    }
    const std::uint32_t key = colourAt(0, glyph->Height - 1);
    return TMenuGlyph{bitmap, RGB((key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF), side};
}

// Fonts made once per kind and kept for the program's life.
HFONT FontFor(const TNativeFont& font) {
    static std::map<std::tuple<std::string, int, bool>, HFONT> fonts;
    const auto key = std::make_tuple(font.Name, font.PixelHeight, font.Bold);
    if (const auto found = fonts.find(key); found != fonts.end()) return found->second;
    const std::wstring face = Widened(font.Name);
    HFONT made = CreateFontW(-font.PixelHeight, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    fonts.emplace(key, made);
    return made;
}

// A memory device context compatible with the screen, for measuring and drawing text.
HDC TextDC() {
    static HDC dc = CreateCompatibleDC(nullptr);
    return dc;
}

std::uint32_t SwapRedBlue(std::uint32_t v) {
    return ((v >> 16) & 0xFFu) | (v & 0xFF00u) | ((v & 0xFFu) << 16);
}

}  // namespace

namespace {

HHOOK boxHook = nullptr;

// The box is centred on its monitor's work area, not over the calendar (which the user may
// have moved): moved once, as it is first activated.
LRESULT CALLBACK CentreBox(int code, WPARAM wParam, LPARAM lParam) {
    wchar_t kind[16] = {};
    if (code == HCBT_ACTIVATE && GetClassNameW(reinterpret_cast<HWND>(wParam), kind, 16) > 0 &&
        std::wstring(kind) == L"#32770") {
        HWND box = reinterpret_cast<HWND>(wParam);
        RECT frame;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        if (GetWindowRect(box, &frame) && GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
            const RECT& work = monitor.rcWork;
            const int width = frame.right - frame.left;
            const int height = frame.bottom - frame.top;
            SetWindowPos(box, nullptr, work.left + (work.right - work.left - width) / 2,
                         work.top + (work.bottom - work.top - height) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        const HHOOK hook = std::exchange(boxHook, nullptr);
        UnhookWindowsHookEx(hook);
        return 0;
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

}  // namespace

void NativeShowBox(TNativeWindow* owner, const std::string& title, const std::string& text, bool error) {
    const std::wstring wideText = Widened(text);
    const std::wstring wideTitle = Widened(title);
    if (boxHook == nullptr) boxHook = SetWindowsHookExW(WH_CBT, &CentreBox, nullptr, GetCurrentThreadId());
    // Owned by the window, the box disables it while it is up; its own message loop keeps
    // painting the window and serving the animations' hand-overs.
    MessageBoxW(HandleOf(owner), wideText.c_str(), wideTitle.c_str(),
                MB_OK | (error ? MB_ICONERROR : 0u) | (owner != nullptr ? 0u : MB_TASKMODAL) | MB_SETFOREGROUND);
    if (boxHook != nullptr) UnhookWindowsHookEx(std::exchange(boxHook, nullptr));
}

int NativeShowMenu(TNativeWindow& owner, int formX, int formY, const std::vector<TNativeMenuItem>& items) {
    HWND hwnd = HandleOf(&owner);
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return -1;
    // The glyph and the check marks share one column, at the left of the captions.
    MENUINFO style{};
    style.cbSize = sizeof(style);
    style.fMask = MIM_STYLE;
    style.dwStyle = MNS_CHECKORBMP;
    SetMenuInfo(menu, &style);
    const int side = static_cast<int>(std::lround(16 * owner.Scale()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TNativeMenuItem& item = items[i];
        // The caption's leading spaces made room for the glyph in menus that drew it over
        // the text; this one gives the glyph a column of its own.
        const std::string caption =
            item.Caption.substr(std::min(item.Caption.find_first_not_of(' '), item.Caption.size()));
        std::wstring wide = Widened(caption);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_FTYPE;
        info.fType = MFT_STRING;
        info.wID = static_cast<UINT>(i + 1);
        info.fState = item.Checkable && item.Checked ? MFS_CHECKED : MFS_UNCHECKED;
        info.dwTypeData = wide.data();
        const TMenuGlyph glyph = GlyphBitmap(item.GlyphBmp, item.GlyphSize, side);
        if (glyph.Bitmap != nullptr) {
            // Drawn by the window: a menu shows a bitmap's alpha on some systems only.
            info.fMask |= MIIM_BITMAP;
            info.hbmpItem = HBMMENU_CALLBACK;
        }
        owner.Native().menuGlyphs.push_back(glyph);
        InsertMenuItemW(menu, static_cast<UINT>(i), TRUE, &info);
    }
    int x = 0;
    int y = 0;
    ViewDevicePointOf(formX, formY, owner.Scale(), x, y);
    POINT at{x, y};
    ClientToScreen(hwnd, &at);
    SetForegroundWindow(hwnd);
    const UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY;
    const int chosen = static_cast<int>(TrackPopupMenuEx(menu, flags, at.x, at.y, hwnd, nullptr));
    DestroyMenu(menu);
    for (const TMenuGlyph& glyph : owner.Native().menuGlyphs) {
        if (glyph.Bitmap != nullptr) DeleteObject(glyph.Bitmap);
    }
    owner.Native().menuGlyphs.clear();
    return chosen - 1;
}

void NativePlayWave(const std::uint8_t* wave, std::size_t size) {
    if (wave == nullptr || size == 0) {
        PlaySoundW(nullptr, nullptr, 0);
        return;
    }
    // Without a sound device the call fails quietly: silence, as it should be.
    PlaySoundW(reinterpret_cast<LPCWSTR>(wave), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

bool NativeOpenUrl(TNativeWindow* owner, const std::string& url) {
    const std::wstring wide = Widened(url);
    // The parameters are a single space, as the calendar always passed them.
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(HandleOf(owner), L"open", wide.c_str(), L" ", nullptr, SW_SHOWNORMAL));
    return result > 32;
}

void NativeMeasureText(const TNativeFont& font, const std::string& text, int& width, int& height) {
    HDC dc = TextDC();
    HGDIOBJ old = SelectObject(dc, FontFor(font));
    const std::wstring wide = Widened(text);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    width = size.cx;
    height = metrics.tmHeight;
}

void NativeDrawText(std::uint32_t* pixels, int width, int height, const TViewRect& clip, int x, int y,
                    const TNativeFont& font, std::uint32_t colorBGR, const std::string& text) {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    int textWidth = 0;
    int textHeight = 0;
    NativeMeasureText(font, text, textWidth, textHeight);
    // Only the text's box (with room for overhanging edges) is copied out and back.
    constexpr int kMargin = 2;
    const int left = std::max({clip.Left, 0, x - kMargin});
    const int top = std::max({clip.Top, 0, y - kMargin});
    const int right = std::min({clip.Right, width, x + textWidth + kMargin});
    const int bottom = std::min({clip.Bottom, height, y + textHeight + kMargin});
    if (right <= left || bottom <= top) return;
    const int w = right - left;
    const int h = bottom - top;
    const TBitFieldsInfo info = InfoFor(w, h, false);
    void* bits = nullptr;
    HBITMAP area =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (area == nullptr) return;
    auto* copy = static_cast<std::uint32_t*>(bits);
    for (int row = 0; row < h; ++row) {
        const std::uint32_t* from = pixels + static_cast<std::ptrdiff_t>(top + row) * width + left;
        for (int col = 0; col < w; ++col) copy[row * w + col] = SwapRedBlue(from[col]);
    }
    HDC dc = TextDC();
    HGDIOBJ oldBitmap = SelectObject(dc, area);
    HGDIOBJ oldFont = SelectObject(dc, FontFor(font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colorBGR);  // a COLORREF is 0x00BBGGRR too
    const std::wstring wide = Widened(text);
    TextOutW(dc, x - left, y - top, wide.c_str(), static_cast<int>(wide.size()));
    GdiFlush();
    for (int row = 0; row < h; ++row) {
        std::uint32_t* to = pixels + static_cast<std::ptrdiff_t>(top + row) * width + left;
        for (int col = 0; col < w; ++col) to[col] = SwapRedBlue(copy[row * w + col]) & 0x00FFFFFFu;
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(area);
}

std::vector<std::string> NativeArguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (list == nullptr) return args;
    for (int i = 1; i < count; ++i) args.push_back(Narrowed(list[i]));
    LocalFree(list);
    return args;
}

bool NativeUserLanguageIsEnglish() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_ENGLISH;
}
