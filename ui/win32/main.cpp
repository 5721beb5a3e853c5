// wintrelor.exe: the advent calendar on a Windows desktop.
#include "ui/shared/CalendarRun.h"
#include "ui/win32/NativeUi.h"
#include "ui/win32/Win32CalendarDesktop.h"

int main() {
    Win32CalendarDesktop desktop;
    return RunCalendar(NativeArguments(), desktop);
}
