/* What the Wine GUI test asks Windows itself about the calendar's windows, in the calendar's
   own Wine session. Prints one "key=value" line per answer (UTF-8); exit status 0 when the
   window asked about was found, 2 when not, 1 on a usage error.

     probe window           the calendar window: class, styles, client and window size
     probe box              the message box of the application: caption, text, buttons,
                            icon, whether the calendar is disabled underneath
     probe menu             the open popup menu: where it is, and its items (Windows only:
                            Wine keeps a menu in the process that made it)
     probe accessible       the doors through AccessibleObjectFromWindow: count, then
                            name, description, state and default action of each
     probe press N          the default action of door N, and how long the call took (ms)
*/
#define COBJMACROS
#include <oleacc.h>
#include <stdio.h>
#include <windows.h>

static void PutUtf8(const char* key, const wchar_t* text) {
    char buffer[4096];
    if (!WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL)) buffer[0] = 0;
    /* One line per value: line breaks shown as \n. */
    printf("%s=", key);
    for (const char* c = buffer; *c; ++c) {
        if (*c == '\n')
            fputs("\\n", stdout);
        else if (*c != '\r')
            putchar(*c);
    }
    putchar('\n');
}

/* Our own copy: mingw's oleacc import library exports a symbol of this name that is not the
   GUID's bytes, and the link may take it instead of libuuid's. */
static const IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

static HWND Calendar(void) {
    return FindWindowW(L"TForm1", NULL);
}

static int Window(void) {
    HWND window = Calendar();
    if (!window) return 2;
    wchar_t text[256];
    GetClassNameW(window, text, 256);
    PutUtf8("class", text);
    GetWindowTextW(window, text, 256);
    PutUtf8("caption", text);
    printf("style=0x%08lx\nexstyle=0x%08lx\n", (unsigned long)GetWindowLongW(window, GWL_STYLE),
           (unsigned long)GetWindowLongW(window, GWL_EXSTYLE));
    RECT client, frame;
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    printf("client=%ldx%ld\nframe=%ld,%ld,%ldx%ld\n", client.right, client.bottom, frame.left, frame.top,
           frame.right - frame.left, frame.bottom - frame.top);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    printf("client_origin=%ld,%ld\n", origin.x, origin.y);
    /* The icon set on the window or its class. */
    printf("icon_big=%d\nicon_small=%d\n",
           SendMessageW(window, WM_GETICON, ICON_BIG, 0) != 0 || GetClassLongPtrW(window, GCLP_HICON) != 0,
           SendMessageW(window, WM_GETICON, ICON_SMALL, 0) != 0 || GetClassLongPtrW(window, GCLP_HICONSM) != 0);
    printf("enabled=%d\n", IsWindowEnabled(window) != 0);
    return 0;
}

static BOOL CALLBACK Child(HWND child, LPARAM unused) {
    (void)unused;
    wchar_t kind[64], text[1024];
    GetClassNameW(child, kind, 64);
    GetWindowTextW(child, text, 1024);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (lstrcmpiW(kind, L"Button") == 0) {
        PutUtf8("button", text);
    } else if (lstrcmpiW(kind, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        printf("icon=%d\n", IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0);
    } else if (lstrcmpiW(kind, L"Static") == 0 && text[0]) {
        PutUtf8("text", text);
    }
    return TRUE;
}

static int Box(void) {
    /* The dialog class, captioned with the application title. */
    HWND box = FindWindowW(L"#32770", L"Wintrelor");
    if (!box) return 2;
    wchar_t text[256];
    GetWindowTextW(box, text, 256);
    PutUtf8("caption", text);
    EnumChildWindows(box, Child, 0);
    HWND calendar = Calendar();
    printf("calendar_enabled=%d\n", calendar ? IsWindowEnabled(calendar) != 0 : -1);
    return 0;
}

static int Menu(void) {
    HWND popup = FindWindowW(L"#32768", NULL);
    if (!popup || !IsWindowVisible(popup)) return 2;
    HMENU menu = (HMENU)SendMessageW(popup, MN_GETHMENU, 0, 0);
    if (!menu) return 2;
    RECT where;
    GetWindowRect(popup, &where);
    printf("at=%ld,%ld\n", where.left, where.top);
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256];
        MENUITEMINFOW info;
        ZeroMemory(&info, sizeof info);
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_BITMAP | MIIM_STRING | MIIM_CHECKMARKS;
        info.dwTypeData = text;
        info.cch = 256;
        GetMenuItemInfoW(menu, (UINT)i, TRUE, &info);
        char key[32];
        snprintf(key, sizeof key, "item%d", i);
        PutUtf8(key, text);
        printf("item%d_checked=%d\nitem%d_glyph=%d\n", i, (info.fState & MFS_CHECKED) != 0, i,
               info.hbmpItem != NULL || info.hbmpUnchecked != NULL);
    }
    return 0;
}

static IAccessible* Doors(void) {
    HWND window = Calendar();
    IAccessible* root = NULL;
    if (!window) return NULL;
    const HRESULT result = AccessibleObjectFromWindow(window, (DWORD)OBJID_CLIENT, &kIAccessible, (void**)&root);
    if (FAILED(result)) {
        printf("error=0x%08lx\n", (unsigned long)result);
        return NULL;
    }
    return root;
}

static VARIANT ChildId(long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

static int Accessible(void) {
    IAccessible* root = Doors();
    if (!root) return 2;
    long count = 0;
    IAccessible_get_accChildCount(root, &count);
    printf("children=%ld\n", count);
    for (long id = 1; id <= count; ++id) {
        VARIANT child = ChildId(id), state;
        BSTR name = NULL, action = NULL, description = NULL;
        char key[32];
        snprintf(key, sizeof key, "name%ld", id);
        PutUtf8(key, SUCCEEDED(IAccessible_get_accName(root, child, &name)) && name ? name : L"");
        snprintf(key, sizeof key, "action%ld", id);
        PutUtf8(key, SUCCEEDED(IAccessible_get_accDefaultAction(root, child, &action)) && action ? action : L"");
        snprintf(key, sizeof key, "description%ld", id);
        PutUtf8(key, SUCCEEDED(IAccessible_get_accDescription(root, child, &description)) && description ? description
                                                                                                         : L"");
        VariantInit(&state);
        if (SUCCEEDED(IAccessible_get_accState(root, child, &state)) && state.vt == VT_I4)
            printf("state%ld=0x%lx\n", id, (unsigned long)state.lVal);
        SysFreeString(name);
        SysFreeString(action);
        SysFreeString(description);
    }
    IAccessible_Release(root);
    return 0;
}

static int Press(long door) {
    IAccessible* root = Doors();
    if (!root) return 2;
    LARGE_INTEGER start, end, rate;
    QueryPerformanceFrequency(&rate);
    QueryPerformanceCounter(&start);
    const HRESULT result = IAccessible_accDoDefaultAction(root, ChildId(door));
    QueryPerformanceCounter(&end);
    printf("result=0x%08lx\nms=%.1f\n", (unsigned long)result,
           1000.0 * (double)(end.QuadPart - start.QuadPart) / (double)rate.QuadPart);
    IAccessible_Release(root);
    return 0;
}

int main(int argc, char** argv) {
    SetConsoleOutputCP(CP_UTF8);
    CoInitialize(NULL);
    int status = 1;
    if (argc == 2 && strcmp(argv[1], "window") == 0) status = Window();
    if (argc == 2 && strcmp(argv[1], "box") == 0) status = Box();
    if (argc == 2 && strcmp(argv[1], "menu") == 0) status = Menu();
    if (argc == 2 && strcmp(argv[1], "accessible") == 0) status = Accessible();
    if (argc == 3 && strcmp(argv[1], "press") == 0) status = Press(atol(argv[2]));
    fflush(stdout);
    CoUninitialize();
    return status;
}
