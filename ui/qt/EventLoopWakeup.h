// Connects the main-thread hand-over to Qt's event loop.
#pragma once

// Makes a hand-over from any thread wake the Qt event loop, which then serves the
// queue on the main thread; works inside the nested loops of boxes and menus too.
void InstallEventLoopWakeup();
// Before the application object goes away.
void RemoveEventLoopWakeup();
