/*
 * Answers accessibility queries about the window's client area and its doors through one
 * reference-counted COM object. Door details are read from a fresh list that the view supplies
 * during the call, so no door state is kept here. Positions go from form pixels through the
 * current scale to screen coordinates, and the other way for hit tests. The owner creates the
 * object, hands it out for queries, disconnects it before the view goes and then releases its
 * reference; clients may hold theirs longer.
 */
#include "ui/win32/DoorAccessible.h"

#include <oleacc.h>

#include <atomic>
#include <string>

#include "platform/os/Win32Text.h"
#include "ui/win32/NativeWindowImpl.h"
#include "ui/win32/ViewGeometry.h"

// The interface ids by __uuidof: oleacc's import library also exports IID_IAccessible,
// and a reference to it links to the import's thunk instead of the id.
namespace {

// Hands out a new BSTR that the caller frees. Empty text gives S_FALSE and a null string, which
// tells a client that the element has no such text.
HRESULT ReturnString(const std::string& text, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    const std::wstring wide = Widened(text);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

VARIANT ChildVariant(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

}  // namespace

// Children are numbered from 1 in the order of the view's Doors(); CHILDID_SELF (0) is the
// client area itself.
struct TDoorAccessible final : public IAccessible {
    TDoorAccessible(HWND w, ICalendarView& v, std::function<double()> s) : window(w), view(&v), scale(std::move(s)) {}
    virtual ~TDoorAccessible() = default;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three ids. The reference added below is the caller's to release.
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The result of the atomic decrement is kept, because the member may not be read once the
        // object is deleted.
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: assistive tools call the interface directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count != nullptr) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent == nullptr) return E_POINTER;
        if (view == nullptr) return CO_E_OBJNOTCONNECTED;
        // The parent of a client object is the standard object of the window itself, which the
        // system supplies.
        return AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                          reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (count == nullptr) return E_POINTER;
        if (view == nullptr) return CO_E_OBJNOTCONNECTED;
        *count = static_cast<LONG>(view->Doors().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (view == nullptr) return CO_E_OBJNOTCONNECTED;
        const LONG id = IdOf(child);
        if (id < 0) return E_INVALIDARG;
        if (id == CHILDID_SELF) {
            AddRef();
            *out = this;
            return S_OK;
        }
        return S_FALSE;  // the doors are simple elements of this object
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return WithDoor(child, [&](const TViewDoor* door) {
            if (door == nullptr) {
                // The client area takes the window's title as its name, cut to 255 characters by
                // the buffer.
                wchar_t caption[256] = {};
                GetWindowTextW(window, caption, 256);
                return ReturnString(Narrowed(caption), name);
            }
            return ReturnString(door->Name, name);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override {
        // Cleared although the call fails, so a client that ignores the result finds null.
        if (value != nullptr) *value = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return WithDoor(child, [&](const TViewDoor* door) {
            return ReturnString(door != nullptr ? door->Description : std::string(), description);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        return WithDoor(child, [&](const TViewDoor* door) {
            *role = ChildVariant(door != nullptr ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_CLIENT);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        return WithDoor(child, [&](const TViewDoor* door) {
            // The form's focus and the window's are separate, and a door counts as focused only
            // when it has both. GetFocus sees the calling thread's windows only, so this has to
            // run on the window's thread.
            const bool windowFocused = GetFocus() == window;
            // The starting point for the client area and visible doors; for a hidden door it is
            // replaced, not added to.
            LONG bits = STATE_SYSTEM_FOCUSABLE;
            if (door == nullptr) {
                if (windowFocused) bits |= STATE_SYSTEM_FOCUSED;
            } else if (!door->Visible) {
                // An opened door's number is gone: nothing is left to press.
                bits = STATE_SYSTEM_UNAVAILABLE;
            } else if (windowFocused && door->Focused) {
                bits |= STATE_SYSTEM_FOCUSED;
            }
            *state = ChildVariant(bits);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        if (help != nullptr) *help = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG*) override {
        if (file != nullptr) *file = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        if (shortcut != nullptr) *shortcut = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus == nullptr) return E_POINTER;
        VariantInit(focus);
        if (view == nullptr) return CO_E_OBJNOTCONNECTED;
        // S_FALSE with an empty variant says that neither the client area nor a door has the
        // focus.
        if (GetFocus() != window) return S_FALSE;
        const std::vector<TViewDoor> doors = view->Doors();
        for (std::size_t i = 0; i < doors.size(); ++i) {
            if (doors[i].Focused) {
                *focus = ChildVariant(static_cast<LONG>(i + 1));
                return S_OK;
            }
        }
        *focus = ChildVariant(CHILDID_SELF);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection != nullptr) VariantInit(selection);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return WithDoor(child, [&](const TViewDoor* door) {
            return ReturnString(door != nullptr ? door->Action : std::string(), action);
        });
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
        return WithDoor(child, [&](const TViewDoor* door) {
            RECT r{};
            if (door == nullptr) {
                GetClientRect(window, &r);
            } else {
                // The scale is asked for on each call, as it may change while clients hold the
                // object.
                const TViewRect d = ViewDeviceRectOf(door->Bounds, scale());
                r = RECT{d.Left, d.Top, d.Right, d.Bottom};
            }
            // A null target means the screen. The two points are the rectangle's corners, so width
            // and height are taken after the mapping.
            MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
            *left = r.left;
            *top = r.top;
            *width = r.right - r.left;
            *height = r.bottom - r.top;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) return E_POINTER;
        VariantInit(end);
        if (view == nullptr) return CO_E_OBJNOTCONNECTED;
        const LONG count = static_cast<LONG>(view->Doors().size());
        const LONG from = IdOf(start);
        if (from < 0) return E_INVALIDARG;
        // -1 stands for no such neighbour and ends as S_FALSE. With 5 doors, first child from the
        // client area gives 1, next from 4 gives 5, and next from 5 gives nothing; directions such
        // as up and down give nothing either.
        LONG to = -1;
        if (from == CHILDID_SELF) {
            if (direction == NAVDIR_FIRSTCHILD && count > 0) to = 1;
            if (direction == NAVDIR_LASTCHILD && count > 0) to = count;
        } else if (direction == NAVDIR_NEXT && from < count) {
            to = from + 1;
        } else if (direction == NAVDIR_PREVIOUS && from > 1) {
            to = from - 1;
        }
        if (to < 0) return S_FALSE;
        *end = ChildVariant(to);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
        if (hit == nullptr) return E_POINTER;
        VariantInit(hit);
        if (view == nullptr) return CO_E_OBJNOTCONNECTED;
        POINT p{x, y};
        ScreenToClient(window, &p);
        RECT client;
        GetClientRect(window, &client);
        if (!PtInRect(&client, p)) return S_FALSE;
        int fx = 0;
        int fy = 0;
        ViewFormPointOf(p.x, p.y, scale(), fx, fy);
        const std::vector<TViewDoor> doors = view->Doors();
        // Runs from the last door to the first, so the later one wins where bounds overlap. Hidden
        // doors are passed over, and a point on one of them falls through to the client area.
        for (std::size_t i = doors.size(); i-- > 0;) {
            const TViewRect& b = doors[i].Bounds;
            if (doors[i].Visible && fx >= b.Left && fx < b.Right && fy >= b.Top && fy < b.Bottom) {
                *hit = ChildVariant(static_cast<LONG>(i + 1));
                return S_OK;
            }
        }
        *hit = ChildVariant(CHILDID_SELF);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return WithDoor(child, [&](const TViewDoor* door) -> HRESULT {
            // The client area has no action, and a hidden door has nothing left to press.
            if (door == nullptr || !door->Visible) return DISP_E_MEMBERNOTFOUND;
            // Posted rather than called, so the client's call returns without waiting for the
            // press to be handled. Child ids start at 1 and Doors() at 0: child 3 travels as index
            // 2.
            PostMessageW(window, kPressDoorMessage, static_cast<WPARAM>(IdOf(child) - 1), 0);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

    // The child id a variant names, or -1.
    static LONG IdOf(const VARIANT& child) { return child.vt == VT_I4 ? child.lVal : -1; }

    // Runs f with the door the variant names (nullptr for the client area itself).
    template <class F>
    HRESULT WithDoor(const VARIANT& child, F&& f) {
        if (view == nullptr) return CO_E_OBJNOTCONNECTED;
        const LONG id = IdOf(child);
        if (id == CHILDID_SELF) return f(nullptr);
        // This list lives only for the call, so f must not keep the pointer it gets.
        const std::vector<TViewDoor> doors = view->Doors();
        // Also turns away a variant that is not a VT_I4, as IdOf gives -1 for it. With 5 doors, id
        // 5 reads doors[4] and id 6 is refused.
        if (id < 1 || id > static_cast<LONG>(doors.size())) return E_INVALIDARG;
        return f(&doors[static_cast<std::size_t>(id - 1)]);
    }

    HWND window;
    ICalendarView* view;  // none once the window is gone
    std::function<double()> scale;
    // Starts at 1 for the creator, whose share ReleaseAccessible gives back.
    std::atomic<ULONG> references{1};
};

TDoorAccessible* CreateDoorAccessible(HWND window, ICalendarView& view, std::function<double()> scale) {
    return new TDoorAccessible(window, view, std::move(scale));
}

void ReleaseAccessible(TDoorAccessible* accessible) {
    // Deletes the object only if no client still holds a reference.
    accessible->Release();
}

void DisconnectAccessible(TDoorAccessible& accessible) {
    // Has to happen before the view is destroyed, since clients may keep the object. The pointer
    // is a plain one, so this belongs on the thread that serves the clients' calls.
    accessible.view = nullptr;
}

LRESULT AnswerAccessibleQuery(TDoorAccessible& accessible, WPARAM wParam) {
    // wParam goes on as it came with WM_GETOBJECT. The call takes the references it needs, so the
    // window's own stays as it was.
    return LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(&accessible));
}
