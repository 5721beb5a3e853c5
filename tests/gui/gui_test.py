#!/usr/bin/env python3
"""End-to-end tests of the wintrelor program on a virtual X display.

Each scenario starts its own Xvfb (on a display number Xvfb picks itself), runs the
program with libfaketime on a chosen date, drives it with xdotool and checks
screenshots region by region.

usage: gui_test.py PROGRAM SOURCE_DIR SCENARIO [--screenshot FILE]
"""
import datetime
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Door labels: (left, top, width, height) in client coordinates, door 1 first.
LABELS = [
    (96, 128, 11, 18), (320, 312, 11, 18), (80, 16, 11, 18), (344, 200, 11, 18), (704, 440, 11, 18),
    (160, 384, 11, 18), (624, 272, 11, 18), (249, 432, 11, 18), (40, 432, 11, 18), (744, 296, 22, 18),
    (16, 296, 22, 18), (160, 152, 22, 18), (144, 312, 22, 18), (680, 56, 22, 18), (240, 160, 22, 18),
    (760, 384, 22, 18), (280, 224, 22, 18), (617, 222, 22, 18), (384, 424, 22, 18), (520, 312, 22, 18),
    (320, 56, 22, 18), (528, 456, 22, 18), (577, 127, 22, 18), (424, 272, 22, 18),
]
# Picture slots: Image2 (the decorative picture) and each door's slot, door 1 first.
IMAGE2 = (528, 24, 49, 49)
SLOTS = [
    (88, 120, 33, 41), (264, 275, 105, 121), (64, 0, 57, 57), (328, 192, 49, 49), (680, 416, 73, 81),
    (144, 368, 41, 57), (608, 256, 49, 57), (200, 392, 81, 97), (0, 384, 105, 113), (736, 272, 49, 65),
    (0, 248, 81, 113), (136, 128, 81, 81), (144, 304, 33, 41), (672, 48, 57, 57), (240, 152, 33, 33),
    (752, 360, 49, 57), (280, 216, 33, 49), (608, 212, 38, 38), (368, 392, 57, 81), (496, 288, 73, 73),
    (280, 16, 97, 81), (496, 432, 89, 65), (544, 96, 65, 82), (364, 176, 137, 217),
]
CAPTION = re.compile(r"^ {8}Wintrelor (von|by) \S+$")
SCREEN = (1024, 768)
TIMEOUT = 30.0  # generous: the machine may be busy building


class Failure(Exception):
    pass


def fake_date_env(date):
    """Environment that runs a program on the given local date and time ("YYYY-MM-DD hh:mm:ss"),
    its clock ticking from there. libfaketime is preloaded directly: the faketime wrapper keeps a
    named semaphore per process id, which a killed wrapper leaves behind, and a later wrapper that
    gets the same process id then refuses to start ("sem_open: File exists")."""
    offset = datetime.datetime.strptime(date, "%Y-%m-%d %H:%M:%S").timestamp() - time.time()
    # ld.so expands $LIB to the library folder of the program's architecture.
    return {"LD_PRELOAD": "/usr/$LIB/faketime/libfaketime.so.1", "FAKETIME": "%+d" % round(offset),
            "FAKETIME_DONT_FAKE_MONOTONIC": "1"}


class Skip(Exception):
    pass


SKIPPED = 77  # CTest's SKIP_RETURN_CODE


def outcome(name, scenario):
    """Runs the scenario and answers the exit status for CTest, with a line saying how it went."""
    try:
        scenario()
    except Failure as failure:
        print("FAIL %s: %s" % (name, failure), file=sys.stderr)
        return 1
    except Skip as reason:
        print("SKIP %s: %s" % (name, reason))
        return SKIPPED
    print("PASS " + name)
    return 0


def check(condition, message):
    if not condition:
        raise Failure(message)


class Display:
    """An Xvfb server of our own, and the tools pointed at it."""

    def __init__(self, screen=SCREEN):
        self.size = screen
        read_end, write_end = os.pipe()
        # -noreset: otherwise the server resets whenever its last client (an xdotool call)
        # leaves, and a program that connects during the reset is refused.
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)

    def close(self):
        self.server.terminate()
        self.server.wait(timeout=10)

    def xdotool(self, *args, check_rc=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)
        if check_rc and result.returncode != 0:
            raise Failure("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr.strip()))
        return result.stdout

    def windows(self, name_regex, only_visible=True):
        args = ["search"] + (["--onlyvisible"] if only_visible else []) + ["--name", name_regex]
        return [int(w) for w in self.xdotool(*args, check_rc=False).split()]

    def visible_windows(self):
        return set(self.windows(".*"))

    def geometry(self, window):
        values = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def wait_for(self, what, probe, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = probe()
            if found:
                return found
            time.sleep(0.1)
        raise Failure("timed out waiting for " + what)

    def screenshot(self):
        ppm = subprocess.run(["import", "-display", self.name, "-window", "root", "-depth", "8", "ppm:-"],
                             capture_output=True, check=True).stdout
        return Image(ppm)

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y)
        time.sleep(0.2)
        self.xdotool("click", button)


def start_openbox(display):
    """openbox on the display, once it has taken over as the window manager."""
    manager = subprocess.Popen(["openbox"], env=display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    display.wait_for("openbox", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=display.env, capture_output=True, text=True).stdout)
    return manager


def end_session(process):
    """Ends a program started in a session of its own, with whatever it started."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    process.wait(timeout=10)


def send_close_request(display_name, window):
    """Asks a window to close the way a window manager does: a WM_DELETE_WINDOW client
    message, spoken in the X11 protocol over the display's local socket."""
    import socket
    import struct

    def pad(data):
        return data + b"\0" * (-len(data) % 4)

    number = display_name.lstrip(":").split(".")[0]
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as conn:
        conn.connect("/tmp/.X11-unix/X" + number)
        conn.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        head = recv_exact(conn, 8)
        check(head[0] == 1, "the X server refused the connection")
        recv_exact(conn, 4 * struct.unpack_from("<H", head, 6)[0])

        def intern(name):
            data = pad(name.encode())
            conn.sendall(struct.pack("<BBHHxx", 16, 0, 2 + len(data) // 4, len(name)) + data)
            reply = recv_exact(conn, 32)
            check(reply[0] == 1, "InternAtom failed")
            return struct.unpack_from("<I", reply, 8)[0]

        protocols, delete = intern("WM_PROTOCOLS"), intern("WM_DELETE_WINDOW")
        event = struct.pack("<BBHII5I", 33, 32, 0, window, protocols, delete, 0, 0, 0, 0)
        conn.sendall(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)
        # A round trip (GetInputFocus) makes sure the server has taken the event.
        conn.sendall(struct.pack("<BxH", 43, 1))
        check(recv_exact(conn, 32)[0] == 1, "the close request was refused")


def recv_exact(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        check(chunk, "the X server closed the connection")
        data += chunk
    return data


class Image:
    """A binary PPM (P6, maxval 255)."""

    def __init__(self, ppm):
        fields = []
        pos = 0
        while len(fields) < 4:
            match = re.compile(rb"\s*(#[^\n]*\n\s*)*(\S+)").match(ppm, pos)
            fields.append(match.group(2))
            pos = match.end()
        check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.data[at:at + 3])

    def region(self, x, y, w, h):
        return [self.pixel(i, j) for j in range(y, y + h) for i in range(x, x + w)]

    def row(self, x, y, w):
        at = 3 * (y * self.width + x)
        return self.data[at:at + 3 * w]


def inside(rect, point):
    x, y, w, h = rect
    return x <= point[0] < x + w and y <= point[1] < y + h


def bounds(points):
    """(left, top, right, bottom) of the points, inclusive."""
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def regions_of(points, size=50):
    """The size x size regions of the client area the points fall in, for messages."""
    return sorted({"%d,%d" % (x - x % size, y - y % size) for x, y in points})


def has_pictures(source_dir):
    """Whether the tree carries the animated pictures (door 1's and the decorative one)."""
    gif_dir = os.path.join(source_dir, "assets", "GIF")
    names = {n.upper() for n in os.listdir(gif_dir)} if os.path.isdir(gif_dir) else set()
    return {"BILD1.GIF", "BILD2.GIF"} <= names


def yellow_count(pixels):
    return sum(1 for r, g, b in pixels if r > 200 and g > 200 and b < 80)


class Calendar:
    """The program on its display, started on a given local date."""

    @classmethod
    def attach(cls, display, window, scale=1):
        """The door helpers (clicks, number checks) for a window of a process started
        elsewhere, such as under a sanitizer or a benchmark's own environment."""
        calendar = cls.__new__(cls)
        calendar.display, calendar.window, calendar.scale = display, window, scale
        calendar.x, calendar.y, _, _ = display.geometry(window)
        return calendar

    def __init__(self, display, program, source_dir, date, sound_server=None, args=(), extra_env=None,
                 command=None, stderr=None, boxes_at_start=False, scale=1):
        """command: what to run instead of the program alone (a wrapper and its arguments, the
        program and args appended); stderr: an open file for its standard error;
        boxes_at_start: a box may come up once the window shows (the caller sees to it)."""
        self.display = display
        self.scale = scale  # device pixels per client pixel (QT_SCALE_FACTOR)
        self.own_runtime = sound_server is None
        self.runtime = tempfile.mkdtemp(prefix="wintrelor-gui-") if self.own_runtime else sound_server.runtime
        # The date is fake, the clocks that time the animations are not.
        env = dict(display.env, XDG_RUNTIME_DIR=self.runtime, HOME=self.runtime, **fake_date_env(date))
        env.update(extra_env or {})
        if sound_server is None:
            # No sound server: the door sound stays silent, as it must without a device.
            env["PULSE_SERVER"] = "unix:" + os.path.join(self.runtime, "no-pulse")
        # A session of its own: closing ends whatever the program may have started.
        self.errors_path = os.path.join(self.runtime, "stderr-%d.txt" % id(self))
        with open(self.errors_path, "wb") as errors:
            self.process = subprocess.Popen([*(command or []), program, *args], env=env, start_new_session=True,
                                            stdout=subprocess.DEVNULL, stderr=stderr or errors)
        # Start-up errors are boxed before the window shows. The only one expected is the
        # decorative picture missing from a tree that has no pictures yet.
        display.wait_for("the calendar window or a box",
                         lambda: display.windows("Wintrelor (von|by)") or display.windows("^Wintrelor$"))
        if display.windows("^Wintrelor$") and not boxes_at_start:
            check(not has_pictures(source_dir), "start-up reported an error")
            self.close_box_with("Return")
        windows = display.wait_for("the calendar window", lambda: display.windows("Wintrelor (von|by)"))
        check(len(windows) == 1, "expected one calendar window, found %d" % len(windows))
        self.window = windows[0]
        title = display.xdotool("getwindowname", self.window).rstrip("\n")
        check(CAPTION.match(title), "unexpected caption %r" % title)
        self.x, self.y, width, height = display.geometry(self.window)
        want = (round(800 * scale), round(500 * scale))
        check((width, height) == want, "client area is %dx%d, not %dx%d" % (width, height, *want))
        time.sleep(1.0)  # first paint and the start-up animation

    def close(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        if self.own_runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)

    def alive(self):
        return self.process.poll() is None

    def error_lines(self):
        with open(self.errors_path, encoding="utf-8", errors="replace") as errors:
            return errors.read().splitlines()

    def label_region(self, shot, door, margin=1):
        left, top, w, h = LABELS[door - 1]
        return shot.region(self.x + left - margin, self.y + top - margin, w + 2 * margin, h + 2 * margin)

    def changes(self, before, after, rect=(0, 0, 800, 500)):
        """Client coordinates of the pixels in rect (client coordinates) that differ."""
        x0, y0, w, h = rect
        found = []
        for y in range(y0, y0 + h):
            a, b = before.row(self.x + x0, self.y + y, w), after.row(self.x + x0, self.y + y, w)
            if a != b:
                found.extend((x0 + i, y) for i in range(w) if a[3 * i:3 * i + 3] != b[3 * i:3 * i + 3])
        return found

    # Uneven pauses: a screenshot plus a fixed pause can take exactly an animation's period
    # (Bild5 loops every 400 ms), and then every shot catches the same frame.
    PAUSES = (0.05, 0.17, 0.11, 0.23, 0.07, 0.19, 0.13)

    def watch(self, seconds, pause=None):
        """Screenshots taken one after another for about that long, at uneven intervals
        around pause (the default is a mix of short ones)."""
        shots = [self.display.screenshot()]
        deadline = time.monotonic() + seconds
        step = 0
        while time.monotonic() < deadline:
            jitter = self.PAUSES[step % len(self.PAUSES)]
            time.sleep(jitter if pause is None else pause * (0.5 + jitter * 4))
            step += 1
            shots.append(self.display.screenshot())
        return shots

    def moves(self, shots, rect):
        """Whether the rectangle (client coordinates) shows more than one picture in the shots."""
        x, y, w, h = rect
        pictures = {b"".join(shot.row(self.x + x, self.y + j, w) for j in range(y, y + h)) for shot in shots}
        return len(pictures) > 1

    def number_gone(self, before, shot, door):
        """Whether the yellow glyph pixels of the door's number, as before showed them, are gone."""
        left, top, w, h = LABELS[door - 1]
        glyph = [(x, y) for y in range(top, top + h) for x in range(left, left + w)
                 if yellow_count([before.pixel(self.x + x, self.y + y)]) == 1]
        check(len(glyph) >= 8, "door %d showed no number to begin with" % door)
        kept = sum(1 for x, y in glyph if shot.pixel(self.x + x, self.y + y) == before.pixel(self.x + x, self.y + y))
        return kept < len(glyph) // 2

    def open_door(self, before, door):
        """Clicks the door and waits until its number has gone."""
        self.click_door(door)
        self.display.wait_for("the number of door %d to disappear" % door,
                              lambda: self.number_gone(before, self.display.screenshot(), door))

    def click_door(self, door, button=1):
        left, top, w, h = LABELS[door - 1]
        self.display.click(self.x + round((left + w / 2) * self.scale), self.y + round((top + h / 2) * self.scale),
                           button)

    def wait_for_box(self):
        return self.display.wait_for("a box titled Wintrelor", lambda: self.display.windows("^Wintrelor$"))[0]

    def close_box_with(self, key):
        self.display.xdotool("key", key)
        self.display.wait_for("the box to close", lambda: not self.display.windows("^Wintrelor$"))
        time.sleep(0.3)


class SoundServer:
    """A PulseAudio server of our own with one null sink, whose monitor we can record."""

    SINK = "wintrelor_test"

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="wintrelor-sound-")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, HOME=self.runtime)
        self.env.pop("PULSE_SERVER", None)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "-L", "module-null-sink sink_name=" + self.SINK, "-L", "module-native-protocol-unix"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = os.path.join(self.runtime, "pulse", "native")
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(socket):
            check(self.process.poll() is None and time.monotonic() < deadline, "the sound server did not start")
            time.sleep(0.1)

    def record(self, seconds, action):
        """Runs action while recording the sink; answers the 8-bit mono samples heard."""
        path = os.path.join(self.runtime, "heard.raw")
        with open(path, "wb") as out:
            recorder = subprocess.Popen(["parec", "-d", self.SINK + ".monitor", "--format=u8", "--channels=1",
                                         "--rate=22050", "--raw", "--latency-msec=20"],
                                        env=self.env, stdout=out, stderr=subprocess.DEVNULL)
            time.sleep(0.7)
            action()
            time.sleep(seconds)
            recorder.terminate()
            recorder.wait(timeout=10)
        with open(path, "rb") as heard:
            return heard.read()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        shutil.rmtree(self.runtime, ignore_errors=True)


def box_differs(before, after, geometry):
    x, y, w, h = geometry
    changed = sum(1 for a, b in zip(before.region(x, y, w, h), after.region(x, y, w, h)) if a != b)
    return changed > w * h // 4


def wait_until_drawn(display, before, box, what):
    """Waits until the box's area of the screen differs from the screenshot before it."""
    geometry = display.geometry(box)
    display.wait_for(what + " to be drawn", lambda: box_differs(before, display.screenshot(), geometry))
    return geometry


def wait_for_number(display, calendar, door):
    display.wait_for("the number of door %d" % door,
                     lambda: yellow_count(calendar.label_region(display.screenshot(), door)) >= 8)


def scenario_startup(display, program, source_dir, screenshot_file):
    calendar = Calendar(display, program, source_dir, "2026-11-20 12:00:00")
    try:
        def all_numbers_shown():
            shot = display.screenshot()
            return shot if all(yellow_count(calendar.label_region(shot, door)) >= 8 for door in range(1, 25)) else None

        try:
            shot = display.wait_for("all 24 numbers", all_numbers_shown)
        except Failure:
            shot = display.screenshot()
            missing = [door for door in range(1, 25) if yellow_count(calendar.label_region(shot, door)) < 8]
            raise Failure("no yellow number at the labels of doors %s" % missing)
        # The background covers the client area: not one flat colour.
        colours = set(shot.region(calendar.x, calendar.y, 800, 500)[::97])
        check(len(colours) > 50, "the client area looks flat (%d colours)" % len(colours))
        if has_pictures(source_dir):
            # Bild1 plays in Image2 from the start; nothing else in the window moves.
            shots = calendar.watch(1.0, pause=0.3)
            moved = set()
            for later in shots[1:]:
                moved.update(calendar.changes(shots[0], later))
            check(any(inside(IMAGE2, p) for p in moved), "Image2 did not change in %d screenshots" % len(shots))
            outside = [p for p in moved if not inside(IMAGE2, p)]
            check(not outside, "outside Image2 the window changed in the regions at %s" % regions_of(outside))
        if screenshot_file:
            subprocess.run(["import", "-display", display.name, "-window", str(calendar.window), screenshot_file],
                           check=True)
    finally:
        calendar.close()


def scenario_door_too_early(display, program, source_dir, screenshot_file):
    calendar = Calendar(display, program, source_dir, "2026-11-20 12:00:00")
    try:
        before = display.screenshot()
        calendar.click_door(5)
        box = calendar.wait_for_box()
        geometry = wait_until_drawn(display, before, box, "the message box")
        # Centred on the screen, whatever the window's position.
        centre = (geometry[0] + geometry[2] // 2, geometry[1] + geometry[3] // 2)
        check(abs(centre[0] - SCREEN[0] // 2) <= 2 and abs(centre[1] - SCREEN[1] // 2) <= 2,
              "the box is not centred on the screen: %r" % (geometry,))
        calendar.close_box_with("Return")
        # Door 1's text is the longest and sets the box's width: it has the same margin on
        # the left as on the right (no room kept for an icon).
        before = display.screenshot()
        calendar.click_door(1)
        x, y, w, h = wait_until_drawn(display, before, calendar.wait_for_box(), "door 1's box")
        shot = display.screenshot()
        ink = [i for j in range(y, y + h // 2) for i in range(x, x + w) if sum(shot.pixel(i, j)) < 200]
        check(ink, "the box shows no text")
        left, right = min(ink) - x, x + w - 1 - max(ink)
        check(abs(left - right) <= 4, "the text's margins are %d px on the left and %d on the right" % (left, right))
        calendar.close_box_with("Return")
        # The door stays closed; a second click opens the box again, which Esc closes.
        wait_for_number(display, calendar, 5)
        calendar.click_door(5)
        calendar.wait_for_box()
        calendar.close_box_with("Escape")
        check(calendar.alive(), "the program ended")
    finally:
        calendar.close()


def scenario_door_open_december(display, program, source_dir, screenshot_file):
    calendar = Calendar(display, program, source_dir, "2026-12-01 12:00:00")
    try:
        has_picture = has_pictures(source_dir)
        before = display.screenshot()
        calendar.click_door(1)
        if not has_picture:
            # Without the picture the door cannot open: the error box names the resource.
            wait_until_drawn(display, before, calendar.wait_for_box(), "the error box")
            calendar.close_box_with("Return")
            wait_for_number(display, calendar, 1)
            return
        slot = (calendar.x + 88, calendar.y + 120, 33, 41)  # Image3
        display.wait_for("door 1 to open", lambda: display.screenshot().region(*slot) != before.region(*slot))
        first = display.screenshot()
        check(not display.windows("^Wintrelor$"), "opening door 1 showed a box")
        # The picture plays: its slot keeps changing.
        changed = display.wait_for("the picture of door 1 to animate",
                                   lambda: display.screenshot().region(*slot) != first.region(*slot), timeout=5)
        check(changed, "door 1 does not animate")
        check(calendar.alive(), "the program ended")
    finally:
        calendar.close()


def scenario_doors_december(display, program, source_dir, screenshot_file):
    if not has_pictures(source_dir):
        raise Skip("no pictures in the tree, so no door opens")
    calendar = Calendar(display, program, source_dir, "2026-12-07 12:00:00")
    try:
        before = display.screenshot()
        for door in range(1, 8):
            calendar.open_door(before, door)
        check(not display.windows("^Wintrelor$"), "opening doors 1 to 7 showed a box")
        # Seven door sounds without a sound server: silence, and at most one line of ours.
        about_sound = [line for line in calendar.error_lines() if re.search("sound|audio|pulse", line, re.I)]
        check(len(about_sound) <= 1 and all(line.startswith("wintrelor: ") for line in about_sound),
              "without a sound server the program said %r" % about_sound)
        opened = [SLOTS[door - 1] for door in range(1, 8)] + [IMAGE2]

        def outside_opened(points):
            return [p for p in points if not any(inside(rect, p) for rect in opened)]

        # Every opened slot moves, and nothing is drawn outside the opened slots: door 2's
        # picture (118 columns) keeps to its slot's 105.
        shots = calendar.watch(3.2)
        drawn = set()
        for shot in shots:
            drawn.update(calendar.changes(before, shot))
        stray = outside_opened(drawn)
        check(not stray, "pixels changed outside the opened slots, in the regions at %s" % regions_of(stray))
        door2 = [p for p in drawn if inside(SLOTS[1], p)]
        check(door2 and bounds(door2)[2] == 368, "door 2's picture does not reach its slot's last column (368)")
        for door in range(1, 8):
            check(calendar.moves(shots, SLOTS[door - 1]), "the picture of door %d does not move" % door)

        # Door 8 is not due: its message box is up, and the animations behind it go on.
        calendar.click_door(8)
        box = calendar.wait_for_box()
        bx, by, bw, bh = display.geometry(box)
        under_box = (bx - calendar.x, by - calendar.y, bw, bh)

        def overlaps(a, b):
            return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]

        watched = [door for door in (3, 7) if not overlaps(SLOTS[door - 1], under_box)]
        check(watched, "the box covers the slots of doors 3 and 7")
        shots = calendar.watch(1.5)
        check(display.windows("^Wintrelor$"), "the box closed by itself")
        for door in watched:
            check(calendar.moves(shots, SLOTS[door - 1]), "door %d's picture stood still while the box was open" % door)
        calendar.close_box_with("Return")

        # A second click on an opened door does nothing: no box, no number, nothing new drawn.
        calendar.click_door(3)
        time.sleep(1.0)
        check(not display.windows("^Wintrelor$"), "a second click on door 3 showed a box")
        shot = display.screenshot()
        check(calendar.number_gone(before, shot, 3), "door 3's number came back")
        stray = outside_opened(calendar.changes(before, shot))
        check(not stray, "a second click on door 3 changed the regions at %s" % regions_of(stray))
        check(calendar.alive(), "the program ended")
    finally:
        calendar.close()


def scenario_door_sound(display, program, source_dir, screenshot_file):
    if not has_pictures(source_dir):
        raise Skip("no pictures in the tree, so no door opens")
    if not (shutil.which("pulseaudio") and shutil.which("parec")):
        raise Skip("pulseaudio or parec missing")
    server = SoundServer()
    try:
        calendar = Calendar(display, program, source_dir, "2026-12-05 12:00:00", sound_server=server)
        try:
            samples = server.record(1.5, lambda: calendar.click_door(1))
            # The door sound is about 0.2 s of audible samples; silence is 128 (unsigned 8 bit).
            loud = sum(1 for b in samples if abs(b - 128) > 3)
            check(loud > 1000, "opening door 1 played %d audible samples" % loud)
            # A mixer shows the chime under the program's name and icon, the client's own.
            clients = subprocess.run(["pactl", "list", "clients"], env=server.env, capture_output=True, text=True,
                                     timeout=30).stdout
            check('application.name = "Wintrelor"' in clients, "the mixer does not name the chime:\n" + clients)
            check(re.search(r'application\.icon_name = "[a-z0-9.-]+\.wintrelor"', clients),
                  "the mixer shows no icon for the chime:\n" + clients)
            check(calendar.alive(), "the program ended")
        finally:
            calendar.close()
    finally:
        server.close()


def scenario_popup(display, program, source_dir, screenshot_file):
    calendar = Calendar(display, program, source_dir, "2026-11-20 12:00:00")
    try:
        # A right click on a door number opens the menu, not the door.
        existing = display.visible_windows()
        calendar.click_door(12, button=3)
        popup = display.wait_for("the popup menu", lambda: display.visible_windows() - existing)
        check(len(popup) == 1, "expected one popup window, got %d" % len(popup))
        px, py, pw, ph = display.geometry(popup.pop())
        left, top, w, h = LABELS[11]
        check((px, py) == (calendar.x + left + w // 2, calendar.y + top + h // 2),
              "the menu is not at the pointer: %d,%d" % (px, py))
        check(pw > 0 and ph > 0, "the menu is empty")
        check(not display.windows("^Wintrelor$"), "the right click opened the door")
        display.xdotool("key", "Escape")
        display.wait_for("the menu to close", lambda: display.visible_windows() == existing)
        # From the keyboard it opens at the client area's top-left corner.
        display.xdotool("mousemove", calendar.x + 400, calendar.y + 250)
        display.xdotool("key", "Menu")
        popup = display.wait_for("the keyboard popup menu", lambda: display.visible_windows() - existing)
        px, py, _, _ = display.geometry(popup.pop())
        check((px, py) == (calendar.x, calendar.y), "the keyboard menu is at %d,%d" % (px, py))
        display.xdotool("key", "Escape")
        check(calendar.alive(), "the program ended")
    finally:
        calendar.close()


def check_door24_placement(calendar, before):
    """Door 24's picture (126 x 190) is drawn scaled to 137 x 206 at its slot's top-left
    corner; the 11 rows of the slot below it keep the background."""
    drawn_rect = (364, 176, 137, 206)
    drawn = set()
    for shot in calendar.watch(1.5):
        drawn.update(calendar.changes(before, shot))
    stray = [p for p in drawn if not inside(drawn_rect, p) and not inside(IMAGE2, p)]
    check(not stray, "door 24 changed pixels outside 364,176 137x206, in the regions at %s" % regions_of(stray))
    left, top, right, bottom = bounds([p for p in drawn if inside(drawn_rect, p)])
    # The tree stands in the picture's rows 4 to 185 and columns 6 to 118: unscaled it
    # would end at row 361 and column 482; centred it would start 5 rows lower.
    check(bottom > 366 and right > 484, "door 24's picture is not scaled up (drawn to %d,%d)" % (right, bottom))
    check(top <= 181 and left <= 371, "door 24's picture does not start at the slot's corner (%d,%d)" % (left, top))


def scenario_close(display, program, source_dir, screenshot_file):
    calendar = Calendar(display, program, source_dir, "2026-12-24 12:00:00")
    try:
        if has_pictures(source_dir):
            before = display.screenshot()
            calendar.open_door(before, 24)
            check_door24_placement(calendar, before)
            # All doors open: with every animation running, closing must still end the
            # program at once.
            for door in range(1, 24):
                calendar.click_door(door)
            shot = display.screenshot()
            check(not display.windows("^Wintrelor$"), "opening the doors showed a box")
            shut = [door for door in range(1, 25) if not calendar.number_gone(before, shot, door)]
            check(not shut, "doors %s did not open" % shut)
        send_close_request(display.name, calendar.window)
        asked = time.monotonic()
        try:
            status = calendar.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end when its window was closed")
        took = time.monotonic() - asked
        check(status == 0, "the program ended with status %d" % status)
        check(took < 1.0, "the program took %.2f s to end after its window was closed" % took)
    finally:
        calendar.close()


def scenario_quit_key(display, program, source_dir, screenshot_file):
    """Ctrl+Q ends the program as closing the window does; keys that quit elsewhere
    (Escape, Q alone, Ctrl+W, Ctrl+Shift+Q) change nothing."""
    calendar = Calendar(display, program, source_dir, "2026-12-24 12:00:00")
    try:
        display.xdotool("windowactivate", "--sync", calendar.window, check_rc=False)
        display.xdotool("windowfocus", "--sync", calendar.window)
        for key in ("Escape", "q", "ctrl+w", "ctrl+shift+q", "alt+q"):
            display.xdotool("key", key)
        time.sleep(1.0)
        check(calendar.alive(), "a key other than Ctrl+Q ended the program")
        check(display.windows("Wintrelor (von|by)") == [calendar.window], "the window changed")
        check(not display.windows("^Wintrelor$"), "a key showed a box")
        display.xdotool("key", "ctrl+q")
        try:
            status = calendar.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("Ctrl+Q did not end the program")
        check(status == 0, "the program ended with status %d after Ctrl+Q" % status)
    finally:
        calendar.close()


def scenario_single_instance(display, program, source_dir, screenshot_file):
    """One calendar per user session: a second start raises and focuses the first (here
    minimised under openbox) and ends; a --date preview runs beside it; a calendar that was
    killed leaves nothing in the way; of two starts at once one becomes the calendar."""
    if not shutil.which("openbox") or not shutil.which("xprop"):
        raise Skip("needs openbox and xprop")
    manager = start_openbox(display)
    date = "2026-12-24 12:00:00"
    calendar = None
    extra = []
    try:
        calendar = Calendar(display, program, source_dir, date)
        # The session's environment as the first calendar has it.
        env = dict(display.env, XDG_RUNTIME_DIR=calendar.runtime, HOME=calendar.runtime, **fake_date_env(date),
                   PULSE_SERVER="unix:" + os.path.join(calendar.runtime, "no-pulse"))

        def start(*args):
            process = subprocess.Popen([program, *args], env=env, start_new_session=True,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            extra.append(process)
            return process

        def calendars():
            return display.windows("Wintrelor (von|by)")

        display.xdotool("windowminimize", "--sync", calendar.window)
        display.wait_for("the window to be minimised", lambda: calendar.window not in calendars())
        second = start()
        try:
            status = second.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the second start did not end")
        check(status == 0, "the second start ended with status %d" % status)
        display.wait_for("the first window to come back", lambda: calendars() == [calendar.window])
        display.wait_for("the first window to have the focus", lambda: display.xdotool(
            "getactivewindow", check_rc=False).strip() == str(calendar.window))
        check(calendar.alive(), "the first calendar ended")

        # A preview of another day runs beside it.
        preview = start("--date", "2026-12-01")
        display.wait_for("the preview's window", lambda: len(calendars()) == 2)
        check(preview.poll() is None, "the preview ended")
        end_session(preview)

        # Killed, the first leaves its lock and socket behind: the next start takes them over.
        os.killpg(calendar.process.pid, signal.SIGKILL)
        calendar.process.wait(timeout=10)
        display.wait_for("the killed calendar's window to go", lambda: not calendars())
        after = start()
        display.wait_for("a calendar after the killed one", lambda: len(calendars()) == 1)
        check(after.poll() is None, "the start after the killed calendar ended")
        end_session(after)

        # Two starts at once: one calendar, and the other hands over to it.
        pair = [start(), start()]
        display.wait_for("one of two starts to end", lambda: any(p.poll() is not None for p in pair))
        time.sleep(1.0)
        check(len(calendars()) == 1, "two starts at once gave %d calendars" % len(calendars()))
        check(sorted(p.poll() is None for p in pair) == [False, True], "not exactly one of the two runs on")
        check([p.returncode for p in pair if p.poll() is not None] == [0], "the start that handed over failed")
    finally:
        for process in extra:
            end_session(process)
        if calendar:
            calendar.close()
        manager.terminate()
        manager.wait(timeout=10)


def text_margins(shot, geometry):
    """The dark ink of a box's upper part (its text, above the button): the margins left
    and right of it, and the number of text lines (runs of inked rows)."""
    x, y, w, h = geometry
    rows = [[i for i in range(x, x + w) if sum(shot.pixel(i, j)) < 200] for j in range(y, y + h * 2 // 3)]
    ink = [i for row in rows for i in row]
    check(ink, "the box shows no text")
    lines = sum(1 for a, b in zip([[]] + rows, rows) if b and not a)
    return min(ink) - x, x + w - 1 - max(ink), lines


def scenario_boxes(display, program, source_dir, screenshot_file):
    """The no-browser box (its address whole) and the About box, in German and in
    English: each as wide as its text needs and no wider than half the screen, the text
    with the same margin left and right."""
    empty_path = tempfile.mkdtemp(prefix="wintrelor-no-browser-")  # no xdg-open, no browser
    try:
        for lang, item, lines_wanted in (("de_DE.UTF-8", 0, 2), ("en_US.UTF-8", 0, 2), ("de_DE.UTF-8", 4, 5),
                                         ("en_US.UTF-8", 4, 5)):
            calendar = Calendar(display, program, source_dir, "2026-12-24 12:00:00",
                                extra_env={"LANG": lang, "LC_ALL": "", "LC_MESSAGES": "", "PATH": empty_path})
            try:
                what = "%s box in %s" % ("no-browser" if item == 0 else "About", lang)
                before = display.screenshot()
                choose_menu_item(display, calendar, item)
                geometry = wait_until_drawn(display, before, calendar.wait_for_box(), what)
                time.sleep(0.3)
                shot = display.screenshot()
                left, right, lines = text_margins(shot, geometry)
                check(abs(left - right) <= 4, "%s: margins %d px left, %d px right" % (what, left, right))
                check(geometry[2] <= SCREEN[0] // 2, "%s: %d px wide" % (what, geometry[2]))
                # The no-browser text in two even lines (the address is not broken, or a third
                # line would hold its end); the About box's five lines and one empty one.
                check(lines == lines_wanted, "%s: %d lines of text, not %d" % (what, lines, lines_wanted))
                if screenshot_file:
                    subprocess.run(["import", "-display", display.name, "-window", "root", "-crop",
                                    "%dx%d+%d+%d" % (geometry[2], geometry[3], geometry[0], geometry[1]),
                                    "%s-%s-%d.png" % (screenshot_file, lang[:2], item)], check=True)
                calendar.close_box_with("Return")
                check(calendar.alive(), "%s: the program ended" % what)
            finally:
                calendar.close()
    finally:
        shutil.rmtree(empty_path, ignore_errors=True)


def scenario_no_display(display, program, source_dir, screenshot_file):
    """Without a display the program says which is wrong, none set or the one set out of
    reach, in the user's language, and ends with status 1."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LANG")}
    runtime = tempfile.mkdtemp(prefix="wintrelor-no-display-")
    cases = [
        ({}, "wintrelor: keine Anzeige: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt\n"),
        ({"LANG": "en_GB.UTF-8"}, "wintrelor: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n"),
        # A display nobody serves, an X one and a Wayland one.
        ({"DISPLAY": ":4711"}, "wintrelor: die Anzeige ist nicht erreichbar (DISPLAY=:4711)\n"),
        ({"DISPLAY": ":4711", "LANG": "en_US.UTF-8"}, "wintrelor: the display cannot be reached (DISPLAY=:4711)\n"),
        ({"WAYLAND_DISPLAY": "gone-0", "QT_QPA_PLATFORM": "wayland", "XDG_RUNTIME_DIR": runtime},
         "wintrelor: die Anzeige ist nicht erreichbar (WAYLAND_DISPLAY=gone-0)\n"),
        # A platform chosen by name, with nothing for it to reach.
        ({"QT_QPA_PLATFORM": "xcb"}, "wintrelor: keine Anzeige: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt\n"),
    ]
    try:
        for extra, want in cases:
            result = subprocess.run([program], env=dict(env, **extra), capture_output=True, text=True, timeout=30)
            check(result.returncode == 1, "exit status %d with %r" % (result.returncode, extra))
            check(result.stderr == want, "with %r the program said %r" % (extra, result.stderr))
    finally:
        shutil.rmtree(runtime, ignore_errors=True)

YELLOW = (255, 255, 0)


def embedded_background(source_dir):
    """The background JPEG of the window's stored layout, decoded by ImageMagick."""
    with open(os.path.join(source_dir, "assets", "RCDATA", "TFORM1.bin"), "rb") as layout:
        data = layout.read()
    check(data[:4] == b"WLF1", "unexpected window layout")
    at = 5 + data[4]
    count = int.from_bytes(data[at:at + 4], "little")
    jpeg = data[at + 4:at + 4 + count]
    ppm = subprocess.run(["convert", "jpg:-", "-depth", "8", "ppm:-"], input=jpeg, capture_output=True,
                         check=True).stdout
    return Image(ppm)


def blend_fault(pixel, background, pen=YELLOW, slack=10):
    """None if the pixel lies on the way from the background to the pen colour (one
    coverage for all channels, give or take the decoders' rounding); else what is wrong."""
    deltas = [p - b for p, b in zip(pen, background)]
    main = max(range(3), key=lambda c: abs(deltas[c]))
    if abs(deltas[main]) < 24:
        return None  # the background is nearly the pen colour: nothing to tell apart
    t = min(1.0, max(0.0, (pixel[main] - background[main]) / deltas[main]))
    expected = [b + t * d for b, d in zip(background, deltas)]
    if all(abs(p - e) <= slack for p, e in zip(pixel, expected)):
        return None
    return "%r is not between the background %r and the pen %r" % (pixel, background, pen)


def scenario_label_pixels(display, program, source_dir, screenshot_file):
    """Each number is drawn over the background: only its glyphs change pixels, blended
    from the background to yellow, with antialiased edges; no plate behind the digits."""
    calendar = Calendar(display, program, source_dir, "2026-11-20 12:00:00")
    try:
        background = embedded_background(source_dir)
        check((background.width, background.height) == (800, 500), "the background is not 800x500")
        shot = display.screenshot()
        # The reference is right: around the labels the window shows the background.
        for door in range(1, 25):
            left, top, w, h = LABELS[door - 1]
            ring = [(x, top - 2) for x in range(left, left + w)] + [(x, top + h + 1) for x in range(left, left + w)]
            off = [p for p in ring if max(abs(a - b) for a, b in zip(shot.pixel(calendar.x + p[0], calendar.y + p[1]),
                                                                     background.pixel(*p))) > 8]
            check(len(off) <= 2, "around door %d the window does not show the background" % door)
        for door in range(1, 25):
            left, top, w, h = LABELS[door - 1]
            partial = full = untouched = 0
            for y in range(top, top + h):
                for x in range(left, left + w):
                    seen, under = shot.pixel(calendar.x + x, calendar.y + y), background.pixel(x, y)
                    fault = blend_fault(seen, under)
                    check(fault is None, "door %d, pixel %d,%d: %s" % (door, x, y, fault))
                    distance = max(abs(a - b) for a, b in zip(seen, under))
                    if distance <= 8:
                        untouched += 1
                    elif max(abs(a - b) for a, b in zip(seen, YELLOW)) <= 24:
                        full += 1
                    else:
                        partial += 1
            check(full >= 15, "door %d has %d fully inked pixels" % (door, full))
            check(partial >= 6, "door %d has %d partly covered edge pixels: no antialiasing" % (door, partial))
            check(untouched >= w * h // 3, "door %d keeps only %d background pixels in its box" % (door, untouched))
    finally:
        calendar.close()


def scenario_click_release(display, program, source_dir, screenshot_file):
    """A door acts like a button: it opens on release over the same number."""
    if not has_pictures(source_dir):
        raise Skip("no pictures in the tree, so no door opens")
    calendar = Calendar(display, program, source_dir, "2026-12-24 12:00:00")
    try:
        before = display.screenshot()
        left, top, w, h = LABELS[4]
        on_number = (calendar.x + left + w // 2, calendar.y + top + h // 2)
        # Pressed on door 5, slid off, released: nothing.
        display.xdotool("mousemove", *on_number)
        time.sleep(0.2)
        display.xdotool("mousedown", 1)
        time.sleep(0.5)
        check(not calendar.number_gone(before, display.screenshot(), 5), "door 5 opened on the press")
        display.xdotool("mousemove", calendar.x + 600, calendar.y + 480)
        time.sleep(0.2)
        display.xdotool("mouseup", 1)
        time.sleep(1.0)
        check(not calendar.number_gone(before, display.screenshot(), 5), "door 5 opened after sliding off it")
        check(not display.windows("^Wintrelor$"), "sliding off showed a box")
        # Pressed and released on it: it opens.
        calendar.open_door(before, 5)
        check(calendar.alive(), "the program ended")
    finally:
        calendar.close()


def scenario_keyboard(display, program, source_dir, screenshot_file):
    """Tab and the arrows move a visible focus among the numbers; Enter and Space open
    the focused door as a click does."""
    calendar = Calendar(display, program, source_dir, "2026-12-02 12:00:00")
    try:
        display.xdotool("windowactivate", "--sync", calendar.window, check_rc=False)
        display.xdotool("windowfocus", "--sync", calendar.window)
        before = display.screenshot()
        display.xdotool("key", "Tab")  # door 1
        display.xdotool("key", "Right")  # door 2
        left, top, w, h = LABELS[1]

        def focus_shown():
            shot = display.screenshot()
            edge = [shot.pixel(calendar.x + x, calendar.y + top) for x in range(left, left + w)]
            return shot if sum(1 for p in edge if p in ((255, 255, 255), (0, 0, 0))) >= w - 1 else None

        display.wait_for("a focus frame around door 2", focus_shown)
        check(calendar.changes(before, display.screenshot(), LABELS[0]) == [], "door 1 kept a focus frame")
        if has_pictures(source_dir):
            display.xdotool("key", "Return")
            display.wait_for("door 2 to open", lambda: calendar.number_gone(before, display.screenshot(), 2))
            check(not display.windows("^Wintrelor$"), "opening door 2 showed a box")
        # Door 3 is not due on 2 December: Space shows its message, as a click does.
        display.xdotool("key", "Tab")
        display.xdotool("key", "space")
        calendar.wait_for_box()
        calendar.close_box_with("Return")
        check(calendar.alive(), "the program ended")
    finally:
        calendar.close()


def scenario_remember(display, program, source_dir, screenshot_file):
    """Opened doors, remembered on request, open again at the next start; off, the
    program stores nothing."""
    if not has_pictures(source_dir):
        raise Skip("no pictures in the tree, so no door opens")
    config = tempfile.mkdtemp(prefix="wintrelor-config-")
    env = {"XDG_CONFIG_HOME": config}
    stored = os.path.join(config, "wintrelor", "wintrelor.conf")
    try:
        calendar = Calendar(display, program, source_dir, "2026-12-24 12:00:00", extra_env=env)
        try:
            before = display.screenshot()
            calendar.open_door(before, 3)
            check(not os.path.exists(stored), "a door was stored with remembering off")
            # The popup's second item, from the keyboard.
            existing = display.visible_windows()
            display.xdotool("key", "Menu")
            display.wait_for("the popup menu", lambda: display.visible_windows() - existing)
            display.xdotool("key", "Down", "Down", "Return")
            display.wait_for("the menu to close", lambda: display.visible_windows() == existing)
            calendar.open_door(before, 14)
            display.wait_for("the doors to be stored", lambda: os.path.exists(stored))
            with open(stored) as f:
                text = f.read()
            check("RememberOpenedDoors=true" in text and "3,14" in text, "stored %r" % text)
        finally:
            calendar.close()
        # The next start, on 10 December: door 3 opens by itself, door 14 waits.
        calendar = Calendar(display, program, source_dir, "2026-12-10 12:00:00", extra_env=env)
        try:
            # The remembered doors open once the window has shown itself.
            shot = display.wait_for("door 3 to open again", lambda: (lambda s: s if calendar.number_gone(
                before, s, 3) else None)(display.screenshot()))
            check(not calendar.number_gone(before, shot, 14), "door 14 opened before its day")
            check(not calendar.number_gone(before, shot, 4), "door 4 opened without being remembered")
            check(calendar.moves(calendar.watch(1.5), SLOTS[2]), "door 3's picture does not play")
            check(not display.windows("^Wintrelor$"), "the start showed a box")
        finally:
            calendar.close()
    finally:
        shutil.rmtree(config, ignore_errors=True)


def menu_open(display, calendar):
    """Opens the popup menu from the keyboard, the pointer resting in a corner of the window
    that the menu does not cover; answers its window and its steady picture."""
    display.xdotool("mousemove", calendar.x + 795, calendar.y + 495)
    existing = display.visible_windows()
    display.xdotool("key", "Menu")
    popup = display.wait_for("the popup menu", lambda: display.visible_windows() - existing).pop()
    geometry = display.geometry(popup)

    def steady():
        first = display.screenshot().region(*geometry)
        time.sleep(0.2)
        return first if first == display.screenshot().region(*geometry) else None

    return popup, display.wait_for("the menu to be drawn", steady)


def menu_picture(display, calendar):
    """The popup menu as it shows now: its ticks tell the state of its options."""
    popup, picture = menu_open(display, calendar)
    display.xdotool("key", "Escape")
    display.wait_for("the menu to close", lambda: popup not in display.visible_windows())
    return picture


def choose_menu_item(display, calendar, index):
    """Chooses the menu's item at index (0 is the home page) from the keyboard."""
    popup, _ = menu_open(display, calendar)
    display.xdotool("key", *(["Down"] * (index + 1)), "Return")
    display.wait_for("the menu to close", lambda: popup not in display.visible_windows())


def read_text(path):
    with open(path, errors="replace") as f:
        return f.read()


def scenario_remember_failures(display, program, source_dir, screenshot_file):
    """A settings file that cannot be written or removed: one box, a line on stderr naming the
    file and the reason, the menu as the file really stands, and quiet retries at the next
    doors. Read-only folder (a read-only bind mount in a mount namespace of its own), the
    configuration folder under a regular file, a folder in the file's place, and, run as
    nobody so that permissions hold, an unreadable file and an unwritable folder."""
    if not has_pictures(source_dir):
        raise Skip("no pictures in the tree, so no door opens")
    can_unshare = subprocess.run(["unshare", "-m", "--", "true"], capture_output=True).returncode == 0
    as_nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"]
    read_only = ["unshare", "-m", "--", "sh", "-c", 'mount --bind -o ro "$0" "$0" && exec "$@"']
    on_file = "[General]\nRememberOpenedDoors=true\n\n[OpenedDoors]\n2026=3\n"

    def stored_on(root):
        os.makedirs(os.path.join(root, "config", "wintrelor"))
        with open(os.path.join(root, "config", "wintrelor", "wintrelor.conf"), "w") as f:
            f.write(on_file)
        return os.path.join(root, "config"), read_only + [os.path.join(root, "config", "wintrelor")]

    def under_a_file(root):
        open(os.path.join(root, "plain"), "w").close()
        return os.path.join(root, "plain", "config"), []

    def folder_in_place(root):
        os.makedirs(os.path.join(root, "config", "wintrelor", "wintrelor.conf", "inside"))
        return os.path.join(root, "config"), []

    def unreadable(root):
        stored_on(root)
        os.chmod(root, 0o755)
        os.chown(os.path.join(root, "config"), 65534, 65534)
        os.chown(os.path.join(root, "config", "wintrelor"), 65534, 65534)
        os.chmod(os.path.join(root, "config", "wintrelor", "wintrelor.conf"), 0o600)  # root's
        return os.path.join(root, "config"), as_nobody

    def unwritable_folder(root):
        os.makedirs(os.path.join(root, "config", "wintrelor"), mode=0o755)  # root's
        os.chmod(root, 0o755)
        os.chown(os.path.join(root, "config"), 65534, 65534)
        return os.path.join(root, "config"), as_nobody

    # name, set-up, how the run starts (remembering on?), the first action, the words of
    # the failure line, whether a load failure is told first.
    cases = [
        ("read-only folder, a door", stored_on, True, "door", "gespeichert werden: das Dateisystem ist schreibgeschützt"),
        ("read-only folder, turned off", stored_on, True, "menu", "gelöscht werden: das Dateisystem ist schreibgeschützt"),
        ("configuration folder under a file", under_a_file, False, "menu",
         "gespeichert werden: ein Teil des Pfades ist kein Ordner"),
        ("folder in the file's place", folder_in_place, False, "menu",
         "gespeichert werden: an ihrer Stelle steht ein Ordner"),
        ("unreadable file", unreadable, False, "menu", "gespeichert werden: keine Berechtigung"),
        ("unwritable folder", unwritable_folder, False, "menu", "gespeichert werden: keine Berechtigung"),
    ]
    for name, prepare, starts_on, action, words in cases:
        if prepare is stored_on and not can_unshare:
            print("note: %s not tried: no mount namespace here" % name)
            continue
        root = tempfile.mkdtemp(prefix="wintrelor-config-")
        errors = os.path.join(root, "stderr.txt")
        print("case: " + name)
        try:
            config, command = prepare(root)
            settings = os.path.join(config, "wintrelor", "wintrelor.conf")
            load_fails = prepare is unreadable
            env = {"XDG_CONFIG_HOME": config, "WINTRELOR_REPORT_STORE": "1"}
            if command is as_nobody:
                # A home of nobody's own: fontconfig and Qt want to write there.
                home = os.path.join(root, "home")
                os.mkdir(home, 0o700)
                os.chown(home, 65534, 65534)
                # libfaketime's shared memory, made by setpriv while still root, is not
                # nobody's: the program's own --date gives the day instead.
                env.update(HOME=home, XDG_RUNTIME_DIR=home, LD_PRELOAD="", FAKETIME="")
            with open(errors, "w") as err:
                calendar = Calendar(display, program, source_dir, "2026-12-24 12:00:00", command=command, stderr=err,
                                    args=["--date", "2026-12-24"], extra_env=env, boxes_at_start=load_fails)
            try:
                def failures():
                    return [line for line in read_text(errors).splitlines() if "konnten nicht" in line]

                def writes():
                    return read_text(errors).count("store written")

                if load_fails:
                    calendar.wait_for_box()
                    calendar.close_box_with("Return")
                    check(len(failures()) == 1 and "gelesen werden: keine Berechtigung" in failures()[0],
                          "%s: the unreadable file was not told: %r" % (name, failures()))
                before = menu_picture(display, calendar)
                told = len(failures())
                shot = display.screenshot()
                if action == "door":
                    calendar.click_door(5)
                else:
                    choose_menu_item(display, calendar, 1)
                calendar.wait_for_box()
                calendar.close_box_with("Return")
                check(len(failures()) == told + 1, "%s: expected one failure line, got %r" % (name, failures()))
                line = failures()[-1]
                check(settings in line and words in line, "%s: the failure line %r lacks %r or %r"
                      % (name, line, settings, words))
                # The menu as the file stands: a failed store leaves remembering off, a failed
                # removal leaves it on; either way, as it was when the run began unless a door
                # failed to be added to a file that says on.
                after = menu_picture(display, calendar)
                if action == "menu":
                    check(after == before, "%s: the menu changed although the file did not" % name)
                else:
                    check(after != before, "%s: the menu still shows remembering on" % name)
                # The next door tries again, and says nothing new.
                written = writes()
                calendar.open_door(shot, 6)
                display.wait_for("the retry", lambda: writes() > written)
                menu_picture(display, calendar)  # the window has served everything before it
                check(not display.windows("^Wintrelor$"), "%s: the retry showed a box" % name)
                check(len(failures()) == told + 1, "%s: the retry was told again: %r" % (name, failures()))
                check(calendar.alive(), "%s: the program ended" % name)
            finally:
                calendar.close()
            if prepare is stored_on:
                check(read_text(settings) == on_file, "%s: the read-only file changed" % name)
        finally:
            subprocess.run(["rm", "-rf", root])


def scenario_preview_year(display, program, source_dir, screenshot_file):
    """A look at another year (--date) keeps its doors apart: this December's survive it."""
    if not has_pictures(source_dir):
        raise Skip("no pictures in the tree, so no door opens")
    config = tempfile.mkdtemp(prefix="wintrelor-config-")
    env = {"XDG_CONFIG_HOME": config}
    os.makedirs(os.path.join(config, "wintrelor"))
    stored = os.path.join(config, "wintrelor", "wintrelor.conf")
    # Written by the earlier version: still loads.
    with open(stored, "w") as f:
        f.write("[General]\nRememberOpenedDoors=true\nYear=2026\nOpenedDoors=\"3,5,7,9\"\n")
    try:
        calendar = Calendar(display, program, source_dir, "2026-12-10 12:00:00", args=["--date", "2027-12-01"],
                            extra_env=env)
        try:
            before = display.screenshot()
            calendar.open_door(before, 1)
            display.wait_for("2027's door to be stored", lambda: "2027=1" in read_text(stored))
        finally:
            calendar.close()
        calendar = Calendar(display, program, source_dir, "2026-12-10 12:00:00", extra_env=env)
        try:
            def reopened():
                shot = display.screenshot()
                return all(calendar.number_gone(before, shot, door) for door in (3, 5, 7, 9))
            display.wait_for("doors 3, 5, 7 and 9 of 2026 to open again", reopened)
            check(not calendar.number_gone(before, display.screenshot(), 1), "2027's door 1 opened in 2026")
        finally:
            calendar.close()
    finally:
        shutil.rmtree(config, ignore_errors=True)


def scenario_autostart(display, program, source_dir, screenshot_file):
    """The menu's "Im Advent beim Anmelden öffnen" writes the login entry and removes it again;
    started by the entry, the calendar shows from 1 to 24 December and ends at once, without
    a window, on any other day."""
    config = tempfile.mkdtemp(prefix="wintrelor-config-")
    entry = os.path.join(config, "autostart", "wintrelor.desktop")
    try:
        calendar = Calendar(display, program, source_dir, "2026-12-05 12:00:00", extra_env={"XDG_CONFIG_HOME": config})
        try:
            check(not os.path.exists(entry), "the login entry exists before it was asked for")
            choose_menu_item(display, calendar, 2)
            display.wait_for("the login entry", lambda: os.path.exists(entry))
            text = read_text(entry)
            exec_line = re.search(r"^Exec=(.*)$", text, re.M)
            check(text.startswith("[Desktop Entry]\n") and exec_line, "not a desktop entry: %r" % text)
            import shlex
            exec_args = shlex.split(exec_line.group(1))
            check(os.path.samefile(exec_args[0], program) and exec_args[1:] == ["--autostart"],
                  "the entry starts %r" % exec_args)
            # Both kinds of start, as the session would make them, on the days --date gives.
            runtime = tempfile.mkdtemp(prefix="wintrelor-gui-")
            env = dict(display.env, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, HOME=runtime,
                       PULSE_SERVER="unix:" + os.path.join(runtime, "no-pulse"))
            try:
                for day in ("2026-11-30", "2026-12-25", "2027-01-10"):
                    result = subprocess.run(exec_args + ["--date", day], env=env, capture_output=True, text=True,
                                            timeout=TIMEOUT)
                    check(result.returncode == 0 and not result.stderr,
                          "on %s the login start ended with %d: %r" % (day, result.returncode, result.stderr))
                    check(len(display.windows("Wintrelor (von|by)", only_visible=False)) == 1,
                          "on %s the login start made a window" % day)
                advent = subprocess.Popen(exec_args + ["--date", "2026-12-24"], env=env, start_new_session=True,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    display.wait_for("the calendar started at login on 24 December",
                                     lambda: len(display.windows("Wintrelor (von|by)")) == 2)
                finally:
                    os.killpg(advent.pid, signal.SIGTERM)
                    advent.wait(timeout=10)
            finally:
                shutil.rmtree(runtime, ignore_errors=True)
            choose_menu_item(display, calendar, 2)
            display.wait_for("the login entry to go", lambda: not os.path.exists(entry))
            check(calendar.alive(), "the program ended")
        finally:
            calendar.close()
    finally:
        shutil.rmtree(config, ignore_errors=True)


def scenario_settings_files(display, program, source_dir, screenshot_file):
    """A file that is not ours is set aside once with a line on stderr, a small one takes its
    place; turned off, nothing of ours stays behind, and a killed calendar leaves no lock
    file. An over-long option is quoted by its first 40 characters."""
    result = subprocess.run([program, "--date", "9" * 100000], capture_output=True, text=True, timeout=TIMEOUT)
    check(result.returncode == 2 and result.stderr.startswith("wintrelor: ungültiges Datum '" + "9" * 40 + "…'")
          and len(result.stderr) < 200, "the long date came back as %d characters" % len(result.stderr))
    if not has_pictures(source_dir):
        raise Skip("no pictures in the tree, so no door opens")
    config = tempfile.mkdtemp(prefix="wintrelor-config-")
    folder = os.path.join(config, "wintrelor")
    stored = os.path.join(folder, "wintrelor.conf")
    errors = os.path.join(config, "stderr.txt")
    os.makedirs(folder)
    with open(stored, "wb") as f:
        f.write(os.urandom(10 * 1024 * 1024))
    try:
        for run in range(2):
            with open(errors, "w") as err:
                calendar = Calendar(display, program, source_dir, "2026-12-24 12:00:00", stderr=err,
                                    extra_env={"XDG_CONFIG_HOME": config})
            try:
                before = display.screenshot()
                if run == 0:
                    choose_menu_item(display, calendar, 1)
                calendar.open_door(before, 4 + run)
                door = "%d" % (4 + run)
                display.wait_for("the door to be stored", lambda: os.path.exists(stored) and door in re.split(
                    "[=,\n]", read_text(stored)))
                check(os.path.getsize(stored) < 200, "the settings file has %d bytes" % os.path.getsize(stored))
                if run == 1:
                    # Killed in the middle of things: the file stays whole, no lock is left.
                    os.killpg(calendar.process.pid, signal.SIGKILL)
                    calendar.process.wait()
            finally:
                calendar.close()
            lines = [line for line in read_text(errors).splitlines() if "keine Einstellungsdatei" in line]
            if run == 0:
                check(len(lines) == 1 and stored + ".set-aside" in lines[0] and "größer als 64 KiB" in lines[0],
                      "set aside with %r" % lines)
            else:
                check(not lines, "set aside again: %r" % lines)
        check(sorted(os.listdir(folder)) == ["wintrelor.conf", "wintrelor.conf.set-aside"],
              "the folder holds %r" % sorted(os.listdir(folder)))
        check(os.path.getsize(stored + ".set-aside") == 10 * 1024 * 1024, "the set-aside file changed")
        check("2026=4,5" in read_text(stored), "stored %r" % read_text(stored))
        os.remove(stored + ".set-aside")
        # Turned off: the file goes, and the folder it leaves empty.
        calendar = Calendar(display, program, source_dir, "2026-12-24 12:00:00", extra_env={"XDG_CONFIG_HOME": config})
        try:
            choose_menu_item(display, calendar, 1)
            display.wait_for("the settings folder to go", lambda: not os.path.exists(folder))
        finally:
            calendar.close()
    finally:
        shutil.rmtree(config, ignore_errors=True)


def window_frame(display, window):
    """(left, top, right, bottom) of the window with its frame, in screen pixels."""
    info = subprocess.run(["xwininfo", "-id", str(window)], env=display.env, capture_output=True, text=True).stdout
    values = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", info, re.M))
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    w, h = int(values["Width"]), int(values["Height"])
    extents = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=display.env,
                             capture_output=True, text=True).stdout
    found = re.findall(r"-?\d+", extents.split("=", 1)[1]) if "=" in extents else []
    left, right, top, bottom = map(int, found) if len(found) == 4 else (0, 0, 0, 0)
    return x - left, y - top, x + w + right, y + h + bottom


def scenario_offscreen(display, program, source_dir, screenshot_file):
    """At scale factor 2 on a 1280 x 800 screen the window, frame and all, is centred
    and wholly on the screen (shrunk to fit), and its doors still answer clicks."""
    manager = None
    if shutil.which("openbox"):
        manager = subprocess.Popen(["openbox"], env=display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
    runtime = tempfile.mkdtemp(prefix="wintrelor-gui-")
    env = dict(display.env, QT_SCALE_FACTOR="2", XDG_RUNTIME_DIR=runtime, HOME=runtime,
               PULSE_SERVER="unix:" + os.path.join(runtime, "no-pulse"))
    process = subprocess.Popen([program, "--date", "2026-11-20"], env=env, start_new_session=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = display.wait_for("the calendar window", lambda: display.windows("Wintrelor von"))[0]
        time.sleep(1.5)  # framing and the second placement
        sw, sh = display.size
        left, top, right, bottom = window_frame(display, window)
        check(left >= 0 and top >= 0 and right <= sw and bottom <= sh,
              "the window (frame %d,%d..%d,%d) leaves the %dx%d screen" % (left, top, right, bottom, sw, sh))
        check(abs((left + right) - sw) <= 2 and abs((top + bottom) - sh) <= 2,
              "the window (frame %d,%d..%d,%d) is not centred" % (left, top, right, bottom))
        info = subprocess.run(["xwininfo", "-id", str(window)], env=display.env, capture_output=True,
                              text=True).stdout
        cx = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        cy = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        cw = int(re.search(r"Width:\s+(\d+)", info).group(1))
        ch = int(re.search(r"Height:\s+(\d+)", info).group(1))
        check(abs(cw * 500 - ch * 800) <= 800 * 2, "the client area %dx%d lost its shape" % (cw, ch))
        # Door 5's number, where the shrunk window shows it: its message box comes.
        lx, ly, lw, lh = LABELS[4]
        display.click(cx + (lx + lw / 2) * cw // 800, cy + (ly + lh / 2) * ch // 500)
        display.wait_for("door 5's message box", lambda: display.windows("^Wintrelor$"))
        display.xdotool("key", "Return")
        check(process.poll() is None, "the program ended")
    finally:
        end_session(process)
        if manager:
            manager.terminate()
            manager.wait(timeout=10)
        shutil.rmtree(runtime, ignore_errors=True)


def scenario_english(display, program, source_dir, screenshot_file):
    """With an English locale the caption and the boxes read in English. A box's text
    cannot be read back from the screen; its width tells the shorter English message
    ("This door only opens on 5 December!") from the German one."""
    widths = {}
    for language in ("de_DE.UTF-8", "en_GB.UTF-8"):
        calendar = Calendar(display, program, source_dir, "2026-11-20 12:00:00",
                            extra_env={"LANG": language, "LC_ALL": "", "LC_MESSAGES": ""})
        try:
            title = display.xdotool("getwindowname", calendar.window).rstrip("\n")
            want = "        Wintrelor by " if language.startswith("en") else "        Wintrelor von "
            check(title.startswith(want), "with LANG=%s the caption is %r" % (language, title))
            before = display.screenshot()
            calendar.click_door(5)
            box = calendar.wait_for_box()
            widths[language] = wait_until_drawn(display, before, box, "the message box")[2]
            calendar.close_box_with("Escape")
            check(calendar.alive(), "the program ended")
        finally:
            calendar.close()
    check(widths["en_GB.UTF-8"] < widths["de_DE.UTF-8"] - 10,
          "the English box is not narrower than the German one: %r" % widths)


def device_rect(calendar, rect):
    """A rectangle of client coordinates as the screen's pixels cover it: (x, y, w, h)."""
    x, y, w, h = rect
    s = calendar.scale
    left, top = math.floor(x * s), math.floor(y * s)
    return calendar.x + left, calendar.y + top, math.ceil((x + w) * s) - left, math.ceil((y + h) * s) - top


def duplicated_pairs(shot, calendar, rect, period):
    """Of the neighbouring rows and columns inside rect (client coordinates) that showing a
    client pixel twice would make equal (the first of each period of device pixels), and
    that carry some of a yellow number, the share that are equal."""
    x, y, w, h = device_rect(calendar, rect)
    yellow = lambda p: p[0] > 200 and p[1] > 200 and p[2] < 80
    equal = total = 0
    for j in range(y, y + h - 1):
        if (j - calendar.y) % period == 0:
            a, b = shot.region(x, j, w, 1), shot.region(x, j + 1, w, 1)
            if any(map(yellow, a + b)):
                total += 1
                equal += a == b
    for i in range(x, x + w - 1):
        if (i - calendar.x) % period == 0:
            a, b = shot.region(i, y, 1, h), shot.region(i + 1, y, 1, h)
            if any(map(yellow, a + b)):
                total += 1
                equal += a == b
    return equal / max(total, 1), total


def dense_scenario(display, program, source_dir, scale):
    """At a scale factor of 2 or 1.5: the numbers are drawn at the screen's resolution (no row
    or column of a number is a copy of its neighbour, as doubling the 800 x 500 image makes
    them), the background is smooth (not the image's pixels doubled), and a picture's pixels
    all have the same width: at 2 each is a 2 x 2 square, at 1.5 each has a core of one
    device pixel with a half-and-half blend between neighbours. Layout and clicks stay."""
    calendar = Calendar(display, program, source_dir, "2026-12-24 12:00:00", scale=scale,
                        extra_env={"QT_SCALE_FACTOR": str(scale)})
    try:
        s = scale
        shot = display.wait_for("all 24 numbers", lambda: (lambda shot: shot if all(
            yellow_count(shot.region(*device_rect(calendar, LABELS[d]))) >= 8 * s * s for d in range(24))
            else None)(display.screenshot()))
        period = 2 if scale == 2 else 3
        for door in range(1, 25):
            share, pairs = duplicated_pairs(shot, calendar, LABELS[door - 1], period)
            check(pairs >= 4 and share < 0.5,
                  "door %d's number looks scaled up: %d of %d pairs of rows and columns are copies"
                  % (door, round(share * pairs), pairs))
        if scale == 2:
            # Doubling the image makes every 2 x 2 block of the client area one colour.
            x, y, w, h = device_rect(calendar, (0, 0, 800, 500))
            blocks = uniform = 0
            for j in range(y, y + h, 14):
                row, below = shot.row(x, j, w), shot.row(x, j + 1, w)
                for i in range(0, w, 2):
                    blocks += 1
                    uniform += row[3 * i:3 * i + 6] == below[3 * i:3 * i + 6] and row[3 * i:3 * i + 3] == row[
                        3 * i + 3:3 * i + 6]
            check(uniform < blocks * 0.6, "%d of %d 2x2 blocks are one colour: the image is doubled" % (uniform, blocks))
        if not has_pictures(source_dir):
            return
        # Door 18's first frame covers its whole slot and stays for three seconds.
        before = display.screenshot()
        calendar.click_door(18)
        label = device_rect(calendar, LABELS[17])
        display.wait_for("door 18's number to go", lambda: yellow_count(
            display.screenshot().region(*label)) < yellow_count(before.region(*label)) // 4)
        shot = display.screenshot()
        sx, sy, sw, sh = SLOTS[17]
        x, y, w, h = device_rect(calendar, (sx + 1, sy + 1, sw - 2, sh - 2))
        if scale == 2:
            blocks = uniform = 0
            for j in range(y - (y - calendar.y) % 2, y + h - 1, 2):
                for i in range(x - (x - calendar.x) % 2, x + w - 1, 2):
                    block = shot.region(i, j, 2, 2)
                    blocks += 1
                    uniform += len(set(block)) == 1
            check(uniform == blocks, "only %d of the picture's %d pixels are 2x2 squares" % (uniform, blocks))
        else:
            # Every third column and row is the blend of its neighbours, which are the pixels' cores.
            seams = blended = 0
            for j in range(y, y + h):
                for i in range(x + 1, x + w - 1):
                    horizontal = (i - calendar.x) % 3 == 1
                    vertical = (j - calendar.y) % 3 == 1
                    if horizontal == vertical:
                        continue
                    a, m, b = ((shot.pixel(i - 1, j), shot.pixel(i, j), shot.pixel(i + 1, j)) if horizontal else
                               (shot.pixel(i, j - 1), shot.pixel(i, j), shot.pixel(i, j + 1)))
                    if max(abs(p - q) for p, q in zip(a, b)) < 40:
                        continue
                    seams += 1
                    blended += all(abs(2 * c - p - q) <= 6 for c, p, q in zip(m, a, b))
            check(seams >= 20, "door 18's picture shows only %d edges" % seams)
            check(blended >= seams * 0.95,
                  "only %d of %d edges between the picture's pixels are half-and-half blends" % (blended, seams))
        check(calendar.alive(), "the program ended")
    finally:
        calendar.close()


def scenario_dense_2(display, program, source_dir, screenshot_file):
    dense_scenario(display, program, source_dir, 2)


def scenario_dense_1_5(display, program, source_dir, screenshot_file):
    dense_scenario(display, program, source_dir, 1.5)


def motif_hints(display, window):
    out = subprocess.run(["xprop", "-id", str(window), "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS"],
                         env=display.env, capture_output=True, text=True).stdout
    hints = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)", out)
    actions = re.search(r"_NET_WM_ALLOWED_ACTIONS\(ATOM\) = (.*)", out)
    if not hints or not actions:
        return None
    return [int(v, 16) for v in hints.group(1).split(",")], [a.strip() for a in actions.group(1).split(",")]


def scenario_border(display, program, source_dir, screenshot_file):
    """Under openbox the window and its message box ask for a title with only a close button,
    no resize handles, neither resizing, minimising nor maximising (Motif hints), and the
    window manager allows neither resizing nor maximising."""
    if not shutil.which("openbox") or not shutil.which("xprop"):
        raise Skip("needs openbox and xprop")
    manager = start_openbox(display)
    calendar = None
    try:
        calendar = Calendar(display, program, source_dir, "2026-11-20 12:00:00")
        for what in ("window", "message box"):
            window = calendar.window if what == "window" else calendar.wait_for_box()
            hints, actions = display.wait_for("the %s's hints and allowed actions" % what,
                                              lambda: motif_hints(display, window))
            flags, functions, decorations = hints[:3]
            check(flags & 3 == 3, "the %s's Motif hints give no functions or decorations: %r" % (what, hints))
            check(functions == 0x24, "the %s asks for functions 0x%x, not move and close (0x24)" % (what, functions))
            check(decorations & ~0x1a == 0 and decorations & 0x8,
                  "the %s asks for decorations 0x%x, not border, title and menu" % (what, decorations))
            check("_NET_WM_ACTION_CLOSE" in actions, "the %s cannot be closed: %s" % (what, actions))
            refused = {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}
            check(not refused & set(actions), "openbox allows the %s %s" % (what, sorted(refused & set(actions))))
            if what == "window":
                # Door 1 by the keyboard: the frame moves the client area from where it was found.
                display.xdotool("windowactivate", "--sync", calendar.window)
                display.xdotool("key", "--window", calendar.window, "Tab", "Return")
        # openbox may leave the focus on the window the box came from: give it to the box.
        display.xdotool("windowactivate", "--sync", window)
        calendar.close_box_with("Return")
        check(calendar.alive(), "the program ended")
    finally:
        if calendar:
            calendar.close()
        manager.terminate()
        manager.wait(timeout=10)


def find_client(shot, background):
    """Where the window's client area lies in a screenshot: found by a run of background
    pixels (a stretch of snow at the bottom, which no picture covers at start-up)."""
    y, x0, run = 488, 300, 64
    probe = background.row(x0, y, run)
    at = shot.data.find(probe)
    while at >= 0 and at % 3 != 0:
        at = shot.data.find(probe, at + 1)
    check(at >= 0, "the calendar's background is nowhere on the screen")
    pixel = at // 3
    return pixel % shot.width - x0, pixel // shot.width - y


def scenario_wayland(display, program, source_dir, screenshot_file):
    """Under weston's headless compositor with Qt's Wayland plugin: the calendar starts,
    opens a door and closes cleanly. Nothing can click there, so the door is one the
    calendar remembers, opened at start-up through the same code as a click."""
    if not shutil.which("weston") or not shutil.which("weston-screenshooter"):
        raise Skip("weston is not installed")
    import glob
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland*.so"):
        raise Skip("Qt's Wayland plugin (qt6-wayland) is not installed")
    runtime = tempfile.mkdtemp(prefix="wintrelor-wayland-")
    os.chmod(runtime, 0o700)
    config = os.path.join(runtime, "config")
    os.makedirs(os.path.join(config, "wintrelor"))
    with open(os.path.join(config, "wintrelor", "wintrelor.conf"), "w") as f:
        f.write("[General]\nRememberOpenedDoors=true\nYear=2026\nOpenedDoors=24\n")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(XDG_RUNTIME_DIR=runtime, HOME=runtime)
    # --debug lets weston-screenshooter in; pixman renders without a GPU.
    compositor = subprocess.Popen(["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
                                   "--socket=wayland-wintrelor", "--width=1024", "--height=768", "--idle-time=0"],
                                  env=env, cwd=runtime, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    process = None
    try:
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(os.path.join(runtime, "wayland-wintrelor")):
            if compositor.poll() is not None or time.monotonic() > deadline:
                raise Skip("weston's headless compositor did not start")
            time.sleep(0.1)
        wayland = dict(env, WAYLAND_DISPLAY="wayland-wintrelor")
        app_env = dict(wayland, QT_QPA_PLATFORM="wayland", QT_WAYLAND_DISABLE_WINDOWDECORATION="1",
                       XDG_CONFIG_HOME=config, PULSE_SERVER="unix:" + os.path.join(runtime, "no-pulse"))
        process = subprocess.Popen([program, "--date", "2026-12-24"], env=app_env, cwd=runtime,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        background = embedded_background(source_dir)

        def screenshot():
            for old in os.listdir(runtime):
                if old.startswith("wayland-screenshot"):
                    os.remove(os.path.join(runtime, old))
            subprocess.run(["weston-screenshooter"], env=wayland, cwd=runtime, capture_output=True, timeout=30)
            names = [n for n in os.listdir(runtime) if n.startswith("wayland-screenshot")]
            if not names:
                return None
            ppm = subprocess.run(["convert", os.path.join(runtime, names[0]), "-depth", "8", "ppm:-"],
                                 capture_output=True, check=True).stdout
            return Image(ppm)

        def calendar_shown():
            if process.poll() is not None:
                raise Failure("the calendar ended under Wayland: %s" % process.stderr.read())
            shot = screenshot()
            try:
                return (shot, find_client(shot, background)) if shot else None
            except Failure:
                return None

        shot, (x, y) = display_wait("the calendar on the Wayland screen", calendar_shown)
        numbers = {door: yellow_count([shot.pixel(x + i, y + j) for j in range(top, top + h) for i in range(left, left + w)])
                   for door, (left, top, w, h) in enumerate(LABELS, 1)}
        check(all(numbers[door] >= 8 for door in range(1, 24)), "numbers missing: %r" % numbers)
        check(numbers[24] < 8, "door 24 did not open")
        process.send_signal(signal.SIGTERM)  # closes the window as its close button does
        try:
            status = process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the calendar did not close under Wayland")
        check(status == 0, "the calendar ended with status %d: %s" % (status, process.stderr.read()))
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        compositor.terminate()
        compositor.wait(timeout=10)
        shutil.rmtree(runtime, ignore_errors=True)


def display_wait(what, probe, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.3)
    raise Failure("timed out waiting for " + what)


SCENARIOS = {
    "startup": scenario_startup,
    "door_too_early": scenario_door_too_early,
    "door_open_december": scenario_door_open_december,
    "doors_december": scenario_doors_december,
    "door_sound": scenario_door_sound,
    "popup": scenario_popup,
    "close": scenario_close,
    "quit_key": scenario_quit_key,
    "boxes": scenario_boxes,
    "single_instance": scenario_single_instance,
    "no_display": scenario_no_display,
    "label_pixels": scenario_label_pixels,
    "click_release": scenario_click_release,
    "keyboard": scenario_keyboard,
    "remember": scenario_remember,
    "remember_failures": scenario_remember_failures,
    "preview_year": scenario_preview_year,
    "autostart": scenario_autostart,
    "settings_files": scenario_settings_files,
    "offscreen": scenario_offscreen,
    "english": scenario_english,
    "wayland": scenario_wayland,
    "dense_2": scenario_dense_2,
    "dense_1_5": scenario_dense_1_5,
    "border": scenario_border,
}


def main(argv):
    if len(argv) < 4 or argv[3] not in SCENARIOS:
        print(__doc__ + "scenarios: " + ", ".join(SCENARIOS), file=sys.stderr)
        return 2
    program, source_dir, name = os.path.abspath(argv[1]), argv[2], argv[3]
    screenshot_file = argv[5] if len(argv) > 5 and argv[4] == "--screenshot" else None
    if name in ("no_display", "wayland"):
        display = None
    else:
        display = Display({"offscreen": (1280, 800), "dense_2": (2000, 1300), "dense_1_5": (1600, 1000)}.get(name, SCREEN))
    try:
        return outcome(name, lambda: SCENARIOS[name](display, program, source_dir, screenshot_file))
    finally:
        if display:
            display.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
