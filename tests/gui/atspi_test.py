#!/usr/bin/env python3
"""The doors over AT-SPI, as a screen reader sees and presses them.

Runs inside a D-Bus session of its own (dbus-run-session) with the accessibility bus
started here; needs at-spi2-core and python3-pyatspi (skipped without them).

usage: atspi_test.py PROGRAM SOURCE_DIR
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gui_test  # noqa: E402
from gui_test import Calendar, Display, Failure, check  # noqa: E402

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# A pressed door's action must come back at once; a call that waits for the door's box
# would only end when the box is closed or D-Bus gives up (25 s).
ANSWER_WITHIN = 5.0


def find_doors(pyatspi, timeout=gui_test.TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or "wintrelor" not in (app.name or "").lower():
                continue
            doors = {}
            for node in pyatspi.utils.findAllDescendants(app, lambda n: n.getRoleName() == "push button"):
                doors[node.name] = node
            if len(doors) == 24:
                return doors
        time.sleep(0.2)
    raise Failure("the calendar's 24 doors did not show up over AT-SPI")


def scenario(program, source_dir):
    try:
        import pyatspi
    except ImportError:
        raise gui_test.Skip("python3-pyatspi is not installed")
    if not os.path.exists(BUS_LAUNCHER):
        raise gui_test.Skip("at-spi2-core is not installed")
    launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    display = Display()
    calendar = None
    try:
        calendar = Calendar(display, program, source_dir, "2026-11-20 12:00:00",
                            extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "LANG": "de_DE.UTF-8"})
        doors = find_doors(pyatspi)
        check(sorted(doors) == sorted("Türchen %d" % n for n in range(1, 25)), "doors named %s" % sorted(doors))
        door = doors["Türchen 5"]
        check(door.description == "geschlossen", "door 5 says %r" % door.description)
        action = door.queryAction()
        check(action.nActions == 1, "door 5 offers %d actions" % action.nActions)
        started = time.monotonic()
        try:
            action.doAction(0)
        except Exception as error:  # the call timed out, or the calendar went away
            raise Failure("pressing door 5 got no answer: %s" % error)
        took = time.monotonic() - started
        check(took < ANSWER_WITHIN, "pressing door 5 took %.1f s to answer" % took)
        # The answer follows from the event loop: the door's box, still open now.
        box = calendar.wait_for_box()
        check(display.windows("^Wintrelor$") == [box], "the box closed by itself")
        calendar.close_box_with("Return")
        check(calendar.alive(), "the calendar ended")
        check(door.description == "geschlossen", "door 5 opened before its day: %r" % door.description)
    finally:
        if calendar:
            calendar.close()
        display.close()
        launcher.terminate()
        launcher.wait(timeout=10)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    return gui_test.outcome("atspi", lambda: scenario(os.path.abspath(argv[1]), argv[2]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
