#!/usr/bin/env python3
"""The calendar natively under GNOME's compositor: mutter --headless --wayland with a
virtual monitor, Qt's Wayland plugin, input through mutter's RemoteDesktop interface and
pictures through its ScreenCast interface (a PipeWire stream read with GStreamer).

Runs inside a D-Bus session of its own (dbus-run-session) with Debian's Python (python3-dbus,
python3-gi, gir1.2-gstreamer-1.0, gstreamer1.0-pipewire). Skipped only when one of those
packages or mutter is missing; mutter failing to start is a failure.

usage: mutter_test.py PROGRAM SOURCE_DIR [--shots FOLDER]
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gui_test  # noqa: E402
from gui_test import IMAGE2, LABELS, Calendar, Failure, Image, Skip, check  # noqa: E402

MONITOR = (1280, 800)
WHOLE_RUN = 170  # seconds: everything, mutter included, ends by then
STEP = 20.0  # seconds for any one thing to happen
BTN_LEFT, BTN_RIGHT = 0x110, 0x111  # evdev button codes
KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B, "Super_L": 0xFFEB, "Up": 0xFF52, "Tab": 0xFF09, "Menu": 0xFF67}


# Looked up before any fork: between fork and exec the child, a copy of a process with
# GStreamer's threads, must not load anything.
PRCTL = ctypes.CDLL(None, use_errno=True).prctl


def die_with_parent():
    # A helper left behind by a killed test would hold the bus and the sockets.
    PRCTL(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def stop(process, grace=5):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        # mutter 43 may hang on the way out while a screencast is open.
        process.kill()
        process.wait(timeout=grace)


class Mutter:
    """mutter, PipeWire and WirePlumber of our own, with one remote-desktop session that
    moves the pointer and types, and the screencast of the whole monitor that comes with it.
    Offers what gui_test's Calendar helpers need of a display."""

    def __init__(self, dbus, Gst, GLib):
        self.dbus, self.Gst, self.GLib = dbus, Gst, GLib
        self.runtime = tempfile.mkdtemp(prefix="wintrelor-mutter-")
        os.chmod(self.runtime, 0o700)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.runtime, GSETTINGS_BACKEND="memory")
        self.processes = []
        self.pipeline = None
        self.last = None
        self.log = open(os.path.join(self.runtime, "compositor.log"), "wb")
        try:
            self.start()
        except BaseException:
            self.close()
            raise

    def spawn(self, *command):
        process = subprocess.Popen(command, env=self.env, stdout=self.log, stderr=self.log,
                                   preexec_fn=die_with_parent)
        self.processes.append(process)
        return process

    def start(self):
        self.spawn("pipewire")
        self.wait_for("PipeWire", lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")))
        self.spawn("wireplumber")
        mutter = self.spawn("mutter", "--headless", "--wayland", "--no-x11", "--wayland-display=wintrelor-0",
                            "--virtual-monitor", "%dx%d" % MONITOR)
        bus = self.dbus.SessionBus()

        def up():
            check(mutter.poll() is None, "mutter ended at start-up: %s" % self.log_tail())
            return bus.name_has_owner("org.gnome.Mutter.ScreenCast") and bus.name_has_owner(
                "org.gnome.Mutter.RemoteDesktop")

        self.wait_for("mutter's ScreenCast and RemoteDesktop interfaces", up)
        self.wayland = "wintrelor-0"
        remote = self.dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
                                     "org.gnome.Mutter.RemoteDesktop")
        session_path = remote.CreateSession(timeout=STEP)
        session = bus.get_object("org.gnome.Mutter.RemoteDesktop", session_path)
        self.input = self.dbus.Interface(session, "org.gnome.Mutter.RemoteDesktop.Session")
        session_id = session.Get("org.gnome.Mutter.RemoteDesktop.Session", "SessionId",
                                 dbus_interface="org.freedesktop.DBus.Properties", timeout=STEP)
        cast = self.dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast"),
                                   "org.gnome.Mutter.ScreenCast")
        cast_path = cast.CreateSession({"remote-desktop-session-id": session_id}, timeout=STEP)
        cast_session = self.dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast", cast_path),
                                           "org.gnome.Mutter.ScreenCast.Session")
        # No pointer in the pictures: it would stand in front of what is compared.
        self.stream = cast_session.RecordArea(0, 0, *MONITOR, {"cursor-mode": self.dbus.UInt32(0)}, timeout=STEP)
        nodes = []
        bus.add_signal_receiver(lambda node: nodes.append(int(node)), "PipeWireStreamAdded",
                                "org.gnome.Mutter.ScreenCast.Stream", path=self.stream)
        self.input.Start(timeout=STEP)
        self.context = context = self.GLib.MainContext.default()

        def stream_added():
            context.iteration(False)
            return nodes

        self.wait_for("the screencast's PipeWire stream", stream_added)
        # GStreamer's PipeWire client runs in this process and finds the daemon by this.
        os.environ["XDG_RUNTIME_DIR"] = self.runtime
        self.pipeline = self.Gst.parse_launch(
            "pipewiresrc path=%d always-copy=true ! videoconvert ! video/x-raw,format=RGB ! "
            "appsink name=frames max-buffers=1 drop=true sync=false" % nodes[0])
        self.frames = self.pipeline.get_by_name("frames")
        self.pipeline.set_state(self.Gst.State.PLAYING)
        self.wait_for("the first picture of the screen", self.screenshot)

    def stream_error(self):
        message = self.pipeline.get_bus().pop_filtered(self.Gst.MessageType.ERROR)
        return message.parse_error()[0].message if message else None

    def log_tail(self):
        self.log.flush()
        with open(self.log.name, "rb") as f:
            return f.read()[-800:].decode(errors="replace")

    # The same waiting as on an X display.
    wait_for = gui_test.Display.wait_for

    def screenshot(self):
        """The screen as the newest frame of the stream shows it (mutter sends a frame
        only when something changed: without a new one the last stands)."""
        self.context.iteration(False)
        error = self.stream_error()
        check(error is None, "the screencast failed: %s" % error)
        sample = self.frames.emit("try-pull-sample", 50 * self.Gst.MSECOND)
        if sample is not None:
            caps = sample.get_caps().get_structure(0)
            width, height = caps.get_value("width"), caps.get_value("height")
            buffer = sample.get_buffer()
            check(buffer.get_size() == width * height * 3, "unexpected frame layout")
            self.last = Image(b"P6\n%d %d\n255\n" % (width, height) + buffer.extract_dup(0, buffer.get_size()))
        return self.last

    def settled(self, pause=0.6):
        """A picture taken once the screen has stopped changing (apart from the running
        picture in Image2) for a moment: after a move or a map the compositor may need a
        few frames."""
        time.sleep(pause)
        return self.screenshot()

    def move(self, x, y):
        self.input.NotifyPointerMotionAbsolute(self.stream, float(x), float(y), timeout=STEP)

    def click(self, x, y, button=1):
        self.move(x, y)
        time.sleep(0.2)
        code = {1: BTN_LEFT, 3: BTN_RIGHT}[button]
        self.input.NotifyPointerButton(code, True, timeout=STEP)
        time.sleep(0.05)
        self.input.NotifyPointerButton(code, False, timeout=STEP)

    def drag(self, start, end, steps=10):
        self.move(*start)
        time.sleep(0.2)
        self.input.NotifyPointerButton(BTN_LEFT, True, timeout=STEP)
        for i in range(1, steps + 1):
            time.sleep(0.03)
            self.move(start[0] + (end[0] - start[0]) * i / steps, start[1] + (end[1] - start[1]) * i / steps)
        time.sleep(0.1)
        self.input.NotifyPointerButton(BTN_LEFT, False, timeout=STEP)

    def key(self, *names):
        """Presses the keys in order and lets go of them in reverse (a chord)."""
        for name in names:
            self.input.NotifyKeyboardKeysym(KEYSYMS[name], True, timeout=STEP)
            time.sleep(0.05)
        for name in reversed(names):
            self.input.NotifyKeyboardKeysym(KEYSYMS[name], False, timeout=STEP)
            time.sleep(0.05)

    def close(self):
        if self.pipeline is not None:
            self.pipeline.set_state(self.Gst.State.NULL)
        for process in reversed(self.processes):
            stop(process)
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Program:
    """The calendar on mutter's Wayland display, found on the screen by its background."""

    def __init__(self, mutter, program, source_dir, date):
        self.mutter = mutter
        home = tempfile.mkdtemp(prefix="home-", dir=mutter.runtime)
        env = dict(mutter.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), QT_QPA_PLATFORM="wayland",
                   WAYLAND_DISPLAY=mutter.wayland, PULSE_SERVER="unix:" + os.path.join(home, "no-pulse"),
                   LANG="de_DE.UTF-8")
        self.errors = open(os.path.join(home, "stderr.txt"), "w+")
        self.process = subprocess.Popen([program, "--date", date], env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.errors, preexec_fn=die_with_parent)
        self.background = gui_test.embedded_background(source_dir)

        def shown():
            check(self.process.poll() is None, "the calendar ended: %s" % self.error_text())
            shot = mutter.screenshot()
            try:
                return shot, gui_test.find_client(shot, self.background)
            except Failure:
                return None

        shot, (self.x, self.y) = mutter.wait_for("the calendar on mutter's screen", shown)
        # gui_test's door helpers, working through this compositor.
        self.calendar = Calendar.attach(self, None)
        gui_test.wait_for_number(self, self.calendar, 24)

    # What Calendar.attach and its helpers ask of a display.
    def geometry(self, _window):
        return self.x, self.y, 800, 500

    def screenshot(self):
        return self.mutter.screenshot()

    def click(self, x, y, button=1):
        self.mutter.click(x, y, button)

    def wait_for(self, what, probe, timeout=STEP):
        return self.mutter.wait_for(what, probe, timeout)

    def error_text(self):
        self.errors.seek(0)
        return self.errors.read()[-800:]

    def close(self):
        stop(self.process)
        self.errors.close()


# mutter dithers the desktop's gradient anew whenever it redraws it: a level or two.
SLACK = 8


def differing_bounds(before, after, leave_out=()):
    """(left, top, right, bottom) of the pixels that differ by more than the dithering,
    or None; leave_out lists screen rectangles whose changes do not count."""
    shape = (after.height, after.width, 3)
    a = numpy.frombuffer(before.data, numpy.uint8, before.width * before.height * 3).reshape(shape)
    b = numpy.frombuffer(after.data, numpy.uint8, after.width * after.height * 3).reshape(shape)
    differs = (numpy.abs(a.astype(numpy.int16) - b).max(axis=2) > SLACK)
    for x, y, w, h in leave_out:
        differs[max(0, y):max(0, y + h), max(0, x):max(0, x + w)] = False
    ys, xs = numpy.nonzero(differs)
    if len(xs) == 0:
        return None
    return int(xs.min()), int(ys.min()), int(xs.max()), int(ys.max())


def save(shot, folder, name):
    if folder:
        path = os.path.join(folder, name + ".ppm")
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (shot.width, shot.height) + shot.data)
        subprocess.run(["convert", path, path[:-4] + ".png"], check=False)
        os.remove(path)


class Scenario:
    def __init__(self, mutter, program, source_dir, shots):
        self.mutter, self.program, self.source_dir, self.shots = mutter, program, source_dir, shots

    def start(self, date):
        return Program(self.mutter, self.program, self.source_dir, date)

    def window_frame(self, shot, run):
        """The calendar's frame as drawn on the screen: the client area and the decoration
        around it, up to where the desktop's own pixels begin."""
        empty = self.desktop

        def differs(x, y):
            return max(abs(p - q) for p, q in zip(shot.pixel(x, y), empty.pixel(x, y))) > SLACK

        left, top = run.x, run.y
        while left > 0 and differs(left - 1, run.y + 250):
            left -= 1
        while top > 0 and differs(run.x + 400, top - 1):
            top -= 1
        right, bottom = run.x + 799, run.y + 499
        while right + 1 < shot.width and differs(right + 1, run.y + 250):
            right += 1
        while bottom + 1 < shot.height and differs(run.x + 400, bottom + 1):
            bottom += 1
        return left, top, right, bottom

    def check_only_close(self, shot, frame, client_top, what):
        """The title bar holds no button but the close button at its right end: left of it,
        where Qt's own decoration draws minimise and maximise, the bar is flat."""
        strip = [shot.pixel(x, y) for y in range(frame[1] + 4, client_top - 4) for x in range(frame[2] - 90,
                                                                                             frame[2] - 32)]
        check(strip, "the %s has no title bar" % what)
        spread = max(max(p[c] for p in strip) - min(p[c] for p in strip) for c in range(3))
        check(spread <= 2 * SLACK, "the %s's title bar shows buttons beside the close button" % what)

    def unrelated(self, run, frame):
        """What changes on the screen by itself or as the focus moves: the calendar's
        running picture and its title bar, which greys out when a box or the menu takes
        the focus."""
        return [(run.x + IMAGE2[0], run.y + IMAGE2[1], IMAGE2[2], IMAGE2[3]),
                (frame[0], frame[1], frame[2] - frame[0] + 1, run.y - frame[1])]

    def the_box(self, before, run):
        """The box's frame on the screen: what changed since before, what changes by
        itself aside."""
        leave_out = self.unrelated(run, self.window_frame(before, run))

        def drawn():
            shot = self.mutter.settled(0.3)
            found = differing_bounds(before, shot, leave_out)
            return (shot, found) if found and found[2] - found[0] > 100 and found[3] - found[1] > 50 else None

        shot, found = self.mutter.wait_for("the box", drawn)
        # Once mapped the box may still be moved into place: take the place it keeps.
        for _ in range(10):
            again = differing_bounds(before, self.mutter.settled(0.3), leave_out)
            if again == found:
                break
            found = again
        return shot, found

    def run(self):
        self.desktop = self.mutter.settled()
        self.too_early_and_maximize()
        self.door()

    def too_early_and_maximize(self):
        run = self.start("2026-11-20")
        try:
            shot = self.mutter.settled()
            save(shot, self.shots, "window")
            frame = self.window_frame(shot, run)
            print("calendar: client area at %d,%d, frame %r" % (run.x, run.y, frame))
            self.check_only_close(shot, frame, run.y, "calendar")
            self.maximize_requests(run, frame, shot)
            before = self.mutter.settled()
            run.calendar.click_door(5)
            shot, box = self.the_box(before, run)
            save(shot, self.shots, "box")
            frame = self.window_frame(before, run)
            # mutter's place for a window's modal dialog: centred across it, with a third
            # of the room left above the dialog and two thirds below (the same for GTK's).
            # A window that only names its parent goes wherever there is room.
            want = ((frame[0] + frame[2] - (box[2] - box[0])) / 2,
                    frame[1] + ((frame[3] - frame[1]) - (box[3] - box[1])) / 3)
            print("box at %r, the calendar at %r: mutter's place for its dialog is %d,%d" % (box, frame, *want))
            check(abs(box[0] - want[0]) <= 3 and abs(box[1] - want[1]) <= 3,
                  "the box %r is not where mutter puts a dialog of the calendar %r (%d,%d)" % (box, frame, *want))
            self.check_only_close(shot, box, box[1] + (run.y - frame[1]), "box")
            self.close_box(before, run)
            self.popup(run)
            # Dragged by its title bar the window follows; its close button ends the program.
            title_y = (frame[1] + run.y) // 2
            self.mutter.drag((run.x + 200, title_y), (run.x + 260, title_y + 40))

            def moved():
                try:
                    return gui_test.find_client(self.mutter.settled(0.2), run.background) == (run.x + 60, run.y + 40)
                except Failure:
                    return False

            self.mutter.wait_for("the window to follow its title bar", moved)
            run.x, run.y = run.x + 60, run.y + 40
            # The keyboard stayed with the doors: Tab and Enter press door 1, not yet due.
            self.mutter.key("Tab")
            before = self.mutter.settled()
            self.mutter.key("Return")
            self.the_box(before, run)
            self.close_box(before, run)
            self.mutter.click(frame[2] + 60 - 15, title_y + 40)
            try:
                status = run.process.wait(timeout=STEP)
            except subprocess.TimeoutExpired:
                raise Failure("the close button did not end the calendar")
            check(status == 0, "the calendar ended with status %d: %s" % (status, run.error_text()))
            # Gone from the screen too, before the next calendar is looked for.
            self.mutter.wait_for("the window to go", lambda: differing_bounds(
                self.desktop, self.mutter.settled(0.2)) is None)
        finally:
            run.close()

    def close_box(self, before, run):
        """Closes the box with Enter and waits until the screen is as it was before."""
        self.mutter.key("Return")
        leave_out = [(run.x + IMAGE2[0], run.y + IMAGE2[1], IMAGE2[2], IMAGE2[3])]
        self.mutter.wait_for("the box to close",
                             lambda: differing_bounds(before, self.mutter.settled(0.3), leave_out) is None)

    def unchanged(self, before, run, what):
        """The screen shows what it showed before, the running picture aside."""
        leave_out = [(run.x + IMAGE2[0], run.y + IMAGE2[1], IMAGE2[2], IMAGE2[3])]
        time.sleep(1.5)
        shot = self.mutter.settled()
        changed = differing_bounds(before, shot, leave_out)
        if changed:
            save(shot, self.shots, "after-" + what.replace(" ", "-"))
            try:
                now = gui_test.find_client(shot, run.background)
            except Failure:
                now = None
            raise Failure("%s changed the screen within %r (the client area is now at %r, was %d,%d)" %
                          (what, changed, now, run.x, run.y))

    def maximize_requests(self, run, frame, before):
        # Super+Up, mutter's own binding (which it refuses to a window of fixed size), and
        # Qt's own decoration's maximise button, which asks mutter to maximise.
        self.mutter.click(run.x + 400, run.y + 250)  # the focus, on the background
        before = self.mutter.settled()
        self.mutter.key("Super_L", "Up")
        self.unchanged(before, run, "Super+Up")
        # Where Qt's own decoration draws its maximise button, left of the close button.
        self.mutter.click(frame[2] - 39, (frame[1] + run.y) // 2)
        self.unchanged(before, run, "a click on the maximise button")

    def popup(self, run):
        """A right click on door 12 opens the menu with its corner at the pointer; the
        keyboard's menu key opens it at the client area's top-left corner."""
        before = self.mutter.settled()
        leave_out = self.unrelated(run, self.window_frame(before, run))

        def menu_at(where, what):
            menu = self.mutter.wait_for(what, lambda: differing_bounds(before, self.mutter.settled(0.3), leave_out))
            save(self.mutter.screenshot(), self.shots, what.replace(" ", "-"))
            print("%s at %r, wanted at %r" % (what, menu, where))
            check(abs(menu[0] - where[0]) <= 2 and abs(menu[1] - where[1]) <= 2,
                  "%s %r is not at %r" % (what, menu, where))
            self.mutter.key("Escape")
            self.mutter.wait_for("the menu to close",
                                 lambda: differing_bounds(before, self.mutter.settled(0.3), leave_out) is None)

        left, top, w, h = LABELS[11]
        at = (run.x + left + w // 2, run.y + top + h // 2)
        self.mutter.click(*at, button=3)
        menu_at(at, "the menu")
        self.mutter.key("Menu")
        menu_at((run.x, run.y), "the keyboard's menu")

    def door(self):
        run = self.start("2026-12-24")
        try:
            before = self.mutter.settled()
            run.calendar.open_door(before, 24)
            save(self.mutter.settled(), self.shots, "door-24")
            check(run.process.poll() is None, "the calendar ended: %s" % run.error_text())
        finally:
            run.close()


def scenario(program, source_dir, shots):
    for tool in ("mutter", "pipewire", "wireplumber"):
        if not shutil.which(tool):
            raise Skip("%s is not installed" % tool)
    try:
        global numpy
        import numpy
        import dbus
        from dbus.mainloop.glib import DBusGMainLoop
        import gi
        gi.require_version("Gst", "1.0")
        from gi.repository import GLib, Gst
    except (ImportError, ValueError) as missing:
        raise Skip("python3-numpy, python3-dbus, python3-gi or gir1.2-gstreamer-1.0 missing: %s" % missing)
    Gst.init(None)
    if Gst.ElementFactory.find("pipewiresrc") is None:
        raise Skip("gstreamer1.0-pipewire is not installed")
    check("DBUS_SESSION_BUS_ADDRESS" in os.environ, "run me inside dbus-run-session")
    DBusGMainLoop(set_as_default=True)

    def too_long(*_):
        raise Failure("the scenario took longer than %d s" % WHOLE_RUN)

    signal.signal(signal.SIGALRM, too_long)
    signal.alarm(WHOLE_RUN)
    mutter = Mutter(dbus, Gst, GLib)
    try:
        Scenario(mutter, program, source_dir, shots).run()
    finally:
        mutter.close()  # still under the alarm: a stream that will not stop must not hang the test
        signal.alarm(0)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, source_dir = os.path.abspath(argv[1]), argv[2]
    shots = argv[4] if len(argv) > 4 and argv[3] == "--shots" else None
    return gui_test.outcome("mutter", lambda: scenario(program, source_dir, shots))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
