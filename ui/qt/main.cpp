// wintrelor: the advent calendar on a Qt desktop.
#include <string>
#include <vector>

#include "ui/qt/QtCalendarDesktop.h"
#include "ui/shared/CalendarRun.h"

int main(int argc, char** argv) {
    QtCalendarDesktop desktop(argv[0]);
    return RunCalendar(std::vector<std::string>(argv + 1, argv + argc), desktop);
}
