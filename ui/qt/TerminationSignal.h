// SIGTERM and SIGINT (a session that logs out, a terminal's Ctrl+C) close the window
// the way its close button does, so that the painters stop and the program ends
// normally instead of being cut off.
#pragma once

class QWidget;

void CloseOnTerminationSignal(QWidget* window);
