// The calendar's Win32 window: a tool window with a taskbar button, its client area the
// form at the monitor's density, painted from the form's store, input passed to the form.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/os/Win32Text.h"
#include "ui/win32/DoorAccessible.h"
#include "ui/win32/NativeUi.h"
#include "ui/win32/NativeWindowImpl.h"
#include "ui/win32/ViewGeometry.h"

namespace {

// Shows an ICalendarView in a Win32 window and turns window messages into calls on that view.
// Procedure ties the window handle to its Impl, and Handle sorts the messages. Place fixes the
// density, scale and client size, on which painting and pointer mapping depend, so ShowCentred
// runs it before the window appears and DpiChanged runs it again later. Changes made by the form
// are collected in the pending region; Paint compares that with the system's update region, then
// copies pixels straight from the view's store or through the dense buffer, depending on whether
// the view is layered.
constexpr wchar_t kWindowClass[] = L"TForm1";
// A close button only, no minimise, maximise or resizing frame. A bare tool window has
// no taskbar button and is easily lost behind other windows: WS_EX_APPWINDOW gives it one.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// Create makes the window with these two style values and Place measures the frame with them, so
// the margins match the real window only while both use the same ones.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;

// Asks for the size first, then has the region's data written into a buffer of that size: a header
// followed by the rectangles. An L-shaped region gives its separate rectangles, not one bounding
// box. A failure gives an empty list, so the caller's loop does nothing.
std::vector<RECT> RectsOf(HRGN region) {
    std::vector<RECT> rects;
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (size == 0) return rects;
    std::vector<std::uint8_t> bytes(size);
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    if (GetRegionData(region, size, data) == 0) return rects;
    const auto* first = reinterpret_cast<const RECT*>(data->Buffer);
    rects.assign(first, first + data->rdh.nCount);
    return rects;
}

}  // namespace

// CombineRgn needs an existing region as its destination, so pending starts as an empty one. It
// belongs to this object until the destructor deletes it.
TNativeWindow::Impl::Impl(TNativeWindow& owner, ICalendarView& v) : view(v), pending(CreateRectRgn(0, 0, 0, 0)) {
    (void)owner;
}

TNativeWindow::Impl::~Impl() {
    DeleteObject(pending);
}

TViewRect TNativeWindow::Impl::FormRectOf(const RECT& device) const {
    return ViewFormRectOf(TViewRect{device.left, device.top, device.right, device.bottom}, scale, view.ClientWidth(),
                          view.ClientHeight());
}

// The macros keep the sign, which matters while the mouse is captured: 5 pixels left of the client
// area arrives as 0xFFFB and must read as -5, not 65531.
POINT TNativeWindow::Impl::FormPointOf(LPARAM lParam) const {
    POINT p{};
    int x = 0;
    int y = 0;
    ViewFormPointOf(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), scale, x, y);
    p.x = x;
    p.y = y;
    return p;
}

SIZE TNativeWindow::Impl::DeviceClientSize() const {
    return client;
}

// At the monitor's density, or smaller where the window would not fit its work area;
// answers the window's rectangle, frame included.
RECT TNativeWindow::Impl::Place(UINT newDpi, const RECT& work) {
    dpi = newDpi;
    RECT frame{0, 0, 0, 0};
    // Growing an empty rectangle leaves only the frame's thickness. Left and top come out
    // negative, hence the sign change below: a result of {-8, -31, 8, 8} means margins of 8, 31, 8
    // and 8.
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi);
    const TViewRect margins{-frame.left, -frame.top, frame.right, frame.bottom};
    // The wanted scale is relative to 96 dpi, so 144 dpi asks for 1.5. The scale that comes back
    // may differ, and everything else here uses that one.
    const TViewPlacement placement = PlaceView(TViewRect{work.left, work.top, work.right, work.bottom}, margins,
                                               view.ClientWidth(), view.ClientHeight(), dpi / 96.0);
    scale = placement.Scale;
    client = SIZE{placement.Client.Width(), placement.Client.Height()};
    // The store is the window as it is only at one device pixel per form pixel.
    const bool layered = client.cx != view.ClientWidth() || client.cy != view.ClientHeight();
    if (layered != view.Layered()) view.SetLayered(layered);
    // An empty buffer makes the next PaintDense allocate zeroed pixels, even when the new client
    // area has as many pixels as the old one.
    dense.clear();
    return RECT{placement.Client.Left - margins.Left, placement.Client.Top - margins.Top,
                placement.Client.Right + margins.Right, placement.Client.Bottom + margins.Bottom};
}

void TNativeWindow::Impl::UpdateIcons() {
    // The icon group of the program's file, at the sizes this density wants.
    HINSTANCE module = GetModuleHandleW(nullptr);
    // LR_SHARED leaves the loaded icons to the system, so they must not be destroyed here. An icon
    // that fails to load leaves the window's present one in place.
    for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        const int side = GetSystemMetricsForDpi(metric, dpi);
        auto* icon =
            static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, side, side, LR_DEFAULTCOLOR | LR_SHARED));
        if (icon != nullptr) SendMessageW(hwnd, WM_SETICON, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(icon));
    }
}

// The same device rectangle goes into pending and into the system's update region. Without the
// pending entry, Paint would take the form's own change for an uncovered area and ask the view to
// repaint it.
void TNativeWindow::Impl::Invalidate(const TViewRect& formArea) {
    if (hwnd == nullptr || formArea.IsEmpty()) return;
    const TViewRect d = ViewWindowRectOf(formArea, scale);
    const RECT r{d.Left, d.Top, d.Right, d.Bottom};
    HRGN area = CreateRectRgnIndirect(&r);
    CombineRgn(pending, pending, area, RGN_OR);
    DeleteObject(area);
    InvalidateRect(hwnd, &r, FALSE);
}

void TNativeWindow::Impl::Paint() {
    // What the system wants painted and the form did not change was uncovered: the form
    // repaints it, so its pictures draw again, as a repaint makes them.
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    // The update region has to be read before BeginPaint, which empties it. If it spans x 0 to 100
    // and pending covers 0 to 60, the view repaints only 60 to 100, while the whole 0 to 100 is
    // copied to the window.
    if (GetUpdateRgn(hwnd, update, FALSE) != NULLREGION) {
        HRGN exposed = CreateRectRgn(0, 0, 0, 0);
        if (CombineRgn(exposed, update, pending, RGN_DIFF) != NULLREGION) {
            for (const RECT& r : RectsOf(exposed)) view.Repaint(FormRectOf(r));
        }
        DeleteObject(exposed);
        // Read again so that whatever the Repaint calls invalidated is painted in this pass too.
        GetUpdateRgn(hwnd, update, FALSE);
    }
    // Cleared only after the Repaint calls, since their invalidations may have added to it and are
    // already in the update region just read.
    SetRectRgn(pending, 0, 0, 0, 0);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    for (const RECT& r : RectsOf(update)) {
        if (view.Layered()) {
            PaintDense(dc, r);
        } else {
            PaintDirect(dc, r);
        }
    }
    EndPaint(hwnd, &ps);
    DeleteObject(update);
    if (!painted) {
        painted = true;
        // Posted rather than called, so the step runs from the message loop once this paint is
        // over. The painted flag keeps later paints from posting it again.
        PostMessageW(hwnd, kAfterFirstPaintMessage, 0, 0);
    }
}

// Rows top to bottom of width pixels, area r of them to the same place in the window.
// The header describes only the area's rows: how StretchDIBits counts the source's rows
// in a top-down picture differs between systems, a picture of exactly those rows does not.
static void BlitRows(HDC dc, const std::uint32_t* pixels, int width, int height, RECT r, bool formOrder) {
    // Clamping to the picture keeps the copy from reading outside the pixels when the area reaches
    // past their edge.
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, width);
    r.bottom = std::min<LONG>(r.bottom, height);
    if (r.right <= r.left || r.bottom <= r.top) return;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // The width stays that of the full picture because it sets the row length in memory; only the
    // height shrinks. For rows 10 to 30 the pointer moves on by 10 rows, the header says 20 rows,
    // and the source starts at row 0 but still at column r.left.
    const TBitFieldsInfo info = InfoFor(width, h, formOrder);
    StretchDIBits(dc, r.left, r.top, w, h, r.left, 0, w, h, pixels + static_cast<std::ptrdiff_t>(r.top) * width,
                  reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
}

void TNativeWindow::Impl::PaintDirect(HDC dc, const RECT& r) {
    // The store is fetched anew for each rectangle, and its own size, not the client's, bounds the
    // copy. Without pixels nothing is drawn.
    const TViewPixels store = view.Store();
    if (store.Pixels != nullptr) BlitRows(dc, store.Pixels, store.Width, store.Height, r, true);
}

void TNativeWindow::Impl::PaintDense(HDC dc, const RECT& r) {
    const SIZE size = DeviceClientSize();
    // The buffer covers the whole client area and is kept between paints. Only the part behind r
    // is composed again below.
    if (dense.size() != static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy)) {
        dense.assign(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy), 0);
    }
    const TViewRect source = FormRectOf(r);
    if (!source.IsEmpty()) view.ComposeDense(source, dense.data(), size.cx, size.cy);
    BlitRows(dc, dense.data(), size.cx, size.cy, r, true);
}

// True means the key is used up; false lets Handle pass it on to the default procedure.
bool TNativeWindow::Impl::KeyDown(WPARAM key, LPARAM flags) {
    TViewKey viewKey;
    switch (key) {
        case VK_TAB:
            viewKey = GetKeyState(VK_SHIFT) < 0 ? TViewKey::BackTab : TViewKey::Tab;
            break;
        case VK_LEFT:
            viewKey = TViewKey::Left;
            break;
        case VK_RIGHT:
            viewKey = TViewKey::Right;
            break;
        case VK_UP:
            viewKey = TViewKey::Up;
            break;
        case VK_DOWN:
            viewKey = TViewKey::Down;
            break;
        case VK_RETURN:
            viewKey = TViewKey::Enter;
            break;
        case VK_SPACE:
            viewKey = TViewKey::Space;
            break;
        default:
            return false;
    }
    // A held key opens one door, not a door per repeat.
    const bool repeat = (flags & (1 << 30)) != 0;
    // A repeat of any key mapped above counts as handled but does not reach the view, so a held
    // arrow key also acts once.
    return repeat || view.Key(viewKey);
}

void TNativeWindow::Impl::DpiChanged(UINT newDpi, const RECT& suggested) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), &monitor);
    // Where the system suggests, at the size this density gives.
    const RECT frame = Place(newDpi, monitor.rcWork);
    // Only the size of Place's rectangle is used, the position being the system's: a frame from
    // 100 to 900 becomes 800 wide, starting at suggested.left.
    SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateIcons();
    // This bypasses pending, so Paint treats the area as uncovered and has the view repaint it at
    // the new scale.
    InvalidateRect(hwnd, nullptr, FALSE);
}

bool TNativeWindow::Impl::SetCursorAt() {
    // WM_SETCURSOR carries no position, so the pointer is looked up and converted to form
    // coordinates.
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(hwnd, &at);
    int x = 0;
    int y = 0;
    ViewFormPointOf(at.x, at.y, scale, x, y);
    const bool hand = view.HandAt(x, y);
    SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
    return true;
}

bool TNativeWindow::Impl::MeasureGlyph(MEASUREITEMSTRUCT& item) const {
    // NativeShowMenu numbers items from 1, leaving 0 to mean that nothing was chosen, so item 3
    // has its glyph at index 2. The list is filled only while a menu is up, and items without a
    // picture have an entry too, which keeps the indices in step.
    if (item.CtlType != ODT_MENU || item.itemID < 1 || item.itemID > menuGlyphs.size()) return false;
    const TMenuGlyph& glyph = menuGlyphs[item.itemID - 1];
    item.itemWidth = static_cast<UINT>(glyph.Side);
    item.itemHeight = static_cast<UINT>(glyph.Side);
    return true;
}

bool TNativeWindow::Impl::DrawGlyph(const DRAWITEMSTRUCT& item) const {
    if (item.CtlType != ODT_MENU || item.itemID < 1 || item.itemID > menuGlyphs.size()) return false;
    const TMenuGlyph& glyph = menuGlyphs[item.itemID - 1];
    if (glyph.Bitmap == nullptr) return true;
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(source, glyph.Bitmap);
    // Centred in the given rectangle: a side of 16 in a column 20 wide starting at 4 is drawn from
    // 4 + (20 - 16) / 2 = 6.
    const int x = item.rcItem.left + (item.rcItem.right - item.rcItem.left - glyph.Side) / 2;
    const int y = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - glyph.Side) / 2;
    TransparentBlt(item.hDC, x, y, glyph.Side, glyph.Side, source, 0, 0, glyph.Side, glyph.Side, glyph.Key);
    // The bitmap must be out of the device context before NativeShowMenu deletes it, since GDI
    // does not delete a selected bitmap.
    SelectObject(source, old);
    DeleteDC(source);
    return true;
}

// Messages dealt with return from their case; those that break out, such as an unmapped key, get
// the system's default treatment.
LRESULT TNativeWindow::Impl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // every pixel comes from the form
        case WM_LBUTTONDOWN: {
            SetCapture(hwnd);
            const POINT p = FormPointOf(lParam);
            view.LeftPress(p.x, p.y);
            return 0;
        }
        case WM_LBUTTONUP: {
            // The pointer is ours until the release, even outside: a release off the door's
            // number lands on no control and clicks nothing.
            ReleaseCapture();
            const POINT p = FormPointOf(lParam);
            view.LeftRelease(p.x, p.y);
            return 0;
        }
        case WM_RBUTTONDOWN: {
            const POINT p = FormPointOf(lParam);
            view.RightPress(p.x, p.y);
            return 0;
        }
        case WM_CONTEXTMENU:
            // The right button opened the menu when pressed; only the keyboard's menu key
            // and Shift+F10 (no position) come this way.
            if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1) view.MenuKey();
            return 0;
        case WM_KEYDOWN:
            if (KeyDown(wParam, lParam)) return 0;
            break;
        case WM_SETCURSOR:
            // Outside the client area the default procedure picks the cursor. Returning TRUE keeps
            // it from replacing the one just set.
            if (LOWORD(lParam) == HTCLIENT && SetCursorAt()) return TRUE;
            break;
        case WM_DPICHANGED:
            DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_GETOBJECT:
            // Both sides are cut to 32 bits because the negative object id may arrive in a 64-bit
            // lParam with or without its sign extended.
            if (static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT) && accessible != nullptr)
                return AnswerAccessibleQuery(*accessible, wParam);
            break;
        case WM_MEASUREITEM:
            if (MeasureGlyph(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_DRAWITEM:
            if (DrawGlyph(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case kAfterFirstPaintMessage:
            // The member is emptied before the step runs, so the step runs once and may itself
            // store a new one.
            if (afterFirstPaint) std::exchange(afterFirstPaint, nullptr)();
            return 0;
        case kPressDoorMessage:
            view.PressDoor(static_cast<std::size_t>(wParam));
            return 0;
        case WM_DESTROY:
            // Disconnected while the window still exists; the object itself is released later, in
            // the TNativeWindow destructor.
            if (accessible != nullptr) DisconnectAccessible(*accessible);
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TNativeWindow::Impl::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // CreateWindowExW hands over the Impl pointer here, during its own call. Messages that arrive
    // earlier find no pointer and take the default path.
    if (message == WM_NCCREATE) {
        auto* impl = static_cast<Impl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        impl->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
    }
    auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (impl == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    // The last message a window gets. Clearing both links turns later calls that test hwnd into
    // no-ops and keeps the destructor from destroying the window twice.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        impl->hwnd = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return impl->Handle(message, wParam, lParam);
}

void TNativeWindow::Impl::Create() {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Procedure;
    wc.hInstance = module;
    wc.hIcon = LoadIconW(module, L"MAINICON");
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    const std::wstring caption = Widened(view.Caption());
    // Created hidden and at a provisional size; ShowCentred gives it its real place. The result is
    // not needed, as Procedure has already stored the handle.
    CreateWindowExW(kExStyle, kWindowClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, view.ClientWidth(),
                    view.ClientHeight(), nullptr, nullptr, module, this);
    if (hwnd == nullptr) return;
    // The scale is read through a callback at each query, so it follows later density changes. The
    // callback holds this Impl, which must therefore outlive its use.
    accessible = CreateDoorAccessible(hwnd, view, [this] { return scale; });
    UpdateIcons();
}

// The Impl must exist first because messages reach it while the window is being created. If
// creation fails, the object remains with a null handle.
TNativeWindow::TNativeWindow(ICalendarView& view) : impl_(std::make_unique<Impl>(*this, view)) {
    impl_->Create();
}

TNativeWindow::~TNativeWindow() {
    // DestroyWindow delivers WM_DESTROY before it returns, so the accessible object is
    // disconnected before it is released below.
    if (impl_->hwnd != nullptr) DestroyWindow(impl_->hwnd);
    if (impl_->accessible != nullptr) ReleaseAccessible(impl_->accessible);
}

void TNativeWindow::ShowCentred() {
    if (impl_->hwnd == nullptr) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(impl_->hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT frame = impl_->Place(GetDpiForWindow(impl_->hwnd), monitor.rcWork);
    SetWindowPos(impl_->hwnd, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    impl_->UpdateIcons();
    ShowWindow(impl_->hwnd, SW_SHOWNORMAL);
    // Paints at once instead of waiting for the message queue to run empty.
    UpdateWindow(impl_->hwnd);
}

void TNativeWindow::Invalidate(const TViewRect& formArea) {
    impl_->Invalidate(formArea);
}

double TNativeWindow::Scale() const {
    return impl_->scale;
}

void TNativeWindow::AfterFirstPaint(std::function<void()> step) {
    // The step must be stored before the loop handles the message posted by the first paint. After
    // ShowCentred is still in time if the loop has not run yet.
    impl_->afterFirstPaint = std::move(step);
}

void TNativeWindow::RequestClose() {
    // The default procedure answers WM_CLOSE by destroying the window, and WM_DESTROY then ends
    // the message loop.
    if (impl_->hwnd != nullptr) PostMessageW(impl_->hwnd, WM_CLOSE, 0, 0);
}

void TNativeWindow::NotifyFocus(std::size_t index) {
    // Child ids start at 1, as 0 stands for the window's client object itself: door index 0 is
    // announced as child 1.
    if (impl_->hwnd != nullptr)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, impl_->hwnd, OBJID_CLIENT, static_cast<LONG>(index + 1));
}

void* TNativeWindow::Handle() const {
    return impl_->hwnd;
}
