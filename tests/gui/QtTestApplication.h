// The Qt tests' application on the offscreen platform.
#pragma once

#include <QApplication>

// One application for every test of the executable, never destroyed: Qt's input
// devices are gone by the time a static application would be, and it would crash.
inline void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
