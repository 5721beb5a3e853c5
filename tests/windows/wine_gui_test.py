#!/usr/bin/env python3
"""The Windows calendar (wintrelor.exe) under Wine, end to end: a Wine prefix of its own, an
Xvfb display (-displayfd) with openbox, clicks and keys by xdotool, screenshots by ImageMagick's
import, and what Windows itself says about the windows (class, styles, the box's text, where
the menu is, the doors' accessible names) asked by probe.exe (tests/windows/ProbeWin32.c) in
the same Wine session. The installer is installed, run, upgraded and uninstalled too, and the
portable zip run from a bare folder.

usage: wine_gui_test.py --exe WINTRELOR_EXE --probe PROBE_EXE --source SOURCE_DIR
                        [--msi MSI [--msi-next MSI] [--msi-later MSI]] [--zip ZIP] [--work DIR]
                        [--screenshot FILE] [SCENARIO...]

--msi-next and --msi-later are the same program packed as later versions, one newer in the
fourth field of the version only, one in the third, for the upgrades and the refused downgrade. Every wait has a
time limit, each scenario one of its own and the whole run one more; Wine's server for the
prefix is ended at the end, whatever hung. Prints PASS/FAIL per scenario and a closing
"N passed, N failed" line; the exit status is 0 only when every scenario passed.
"""
import argparse
import contextlib
import getpass
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import gui_test as g  # noqa: E402  (the Linux GUI test's display, screenshot and door helpers)

WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"
SCENARIO_LIMIT = 120  # seconds for one scenario
RUN_LIMIT = 480  # seconds for the whole run
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"


class TimeLimit(Exception):
    pass


@contextlib.contextmanager
def time_limit(seconds, what):
    def expired(signum, frame):
        here = [f for f in traceback.extract_stack(frame) if f.filename == __file__][-3:]
        raise TimeLimit("%s took longer than %d s (at %s)" % (
            what, seconds, ", ".join("%s:%d" % (f.name, f.lineno) for f in here)))

    previous = signal.signal(signal.SIGALRM, expired)
    signal.alarm(seconds)
    try:
        yield
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


class Session:
    """Xvfb, openbox and a persistent Wine server for a prefix of our own."""

    def __init__(self, work, source_dir, probe_exe):
        self.work, self.source_dir = work, source_dir
        self.display = g.Display()
        self.processes = []
        self.manager = self.spawn(["openbox"], self.display.env)
        self.display.wait_for("openbox", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.display.env, capture_output=True,
            text=True, timeout=10).stdout)
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "run")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.prefix = os.path.join(work, "prefix")
        # German, as the calendar's users mostly are; no Mono or Gecko offered (they would be
        # fetched from outside), no menu entries written into the home, no sound server.
        self.env = dict(self.display.env, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", HOME=home,
                        XDG_RUNTIME_DIR=runtime, LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8",
                        PULSE_SERVER="unix:" + os.path.join(runtime, "no-pulse"))
        for name in ("LD_PRELOAD", "FAKETIME", "WINESERVER"):
            self.env.pop(name, None)
        self.server = self.spawn(["wineserver", "--persistent", "--foreground"], self.env)
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            self.wine(["wineboot", "--init"], timeout=180)
        self.user_dir = os.path.join(self.prefix, "drive_c", "users", getpass.getuser())
        self.appdata = os.path.join(self.user_dir, "AppData", "Roaming")
        self.probe_exe = probe_exe

    def spawn(self, command, env):
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.processes.append(process)
        return process

    def wine(self, args, timeout=60, check_rc=True, prefix_command=()):
        result = subprocess.run([*prefix_command, WINE, *args], env=self.env, capture_output=True, timeout=timeout)
        out = result.stdout.decode("utf-8", "replace")
        if check_rc and result.returncode != 0:
            raise g.Failure("wine %s: status %d: %s" % (" ".join(args), result.returncode,
                                                          result.stderr.decode("utf-8", "replace")[-400:]))
        return result.returncode, out

    def probe(self, *args):
        """probe.exe's answers as a dict, or None when the window asked about is not there."""
        status, out = self.wine([self.probe_exe, *map(str, args)], timeout=30, check_rc=False)
        if status == 2:
            return None
        g.check(status == 0, "probe %s failed with status %d" % (" ".join(map(str, args)), status))
        answers = {}
        for line in out.splitlines():
            key, _, value = line.partition("=")
            answers.setdefault(key, []).append(value)
        return {k: v[0] if len(v) == 1 else v for k, v in answers.items()}

    def registry_value(self, key, name):
        status, out = self.wine(["reg", "query", key, "/v", name], timeout=30, check_rc=False)
        if status != 0:
            return None
        match = re.search(r"^\s+%s\s+REG_\w+\s+(.*)$" % re.escape(name), out, re.M)
        return match.group(1).strip() if match else ""

    def registry_export(self, root):
        """The whole of HKCU or HKLM as reg.exe exports it."""
        path = os.path.join(self.user_dir, "export.reg")
        self.wine(["reg", "export", root, "C:\\users\\%s\\export.reg" % getpass.getuser(), "/y"], timeout=60)
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        return data.decode("utf-16" if data[:2] == b"\xff\xfe" else "utf-8", "replace")

    def forget(self):
        """No remembered doors and no login entry: each scenario starts as on a new account."""
        folder = os.path.join(self.appdata, "Wintrelor")
        subprocess.run(["chattr", "-R", "-i", folder], capture_output=True)
        shutil.rmtree(folder, ignore_errors=True)
        self.wine(["reg", "delete", RUN_KEY, "/v", "Wintrelor", "/f"], timeout=30, check_rc=False)

    def windows_path(self, unix_path):
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    def close(self):
        with contextlib.suppress(Exception):
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        self.display.close()


class Program:
    """wintrelor.exe running in the session, on a given date; its doors as gui_test's helpers
    see them, at the client area's place on the screen as Windows gives it."""

    def __init__(self, session, exe, date, args=(), prefix_command=()):
        self.session = session
        self.process = subprocess.Popen([*prefix_command, WINE, exe, "--date", date, *args], env=session.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        display = session.display
        window = display.wait_for("the calendar window", lambda: display.windows("Wintrelor (von|by)"))
        g.check(len(window) == 1, "expected one calendar window, found %d" % len(window))
        self.facts = display.wait_for("the calendar window's facts", lambda: session.probe("window"))
        self.calendar = g.Calendar.attach(display, window[0])
        self.calendar.x, self.calendar.y = map(int, self.facts["client_origin"].split(","))
        self.window = window[0]
        time.sleep(1.0)  # the first paint and the start-up animation

    def shot(self):
        return self.session.display.screenshot()

    def box(self):
        return self.session.display.wait_for("the message box", lambda: self.session.probe("box"))

    def close_box(self, key="Return"):
        display = self.session.display
        box = display.wait_for("the box's window", lambda: display.windows("^Wintrelor$"))[0]
        # openbox may keep the focus on the calendar: give it to the box.
        display.xdotool("windowactivate", "--sync", box, check_rc=False)
        display.xdotool("key", key)
        display.wait_for("the box to close", lambda: self.session.probe("box") is None)

    def menu(self, index):
        """Chooses the popup menu's item at index from the keyboard; answers the menu's facts."""
        display = self.session.display
        display.xdotool("windowactivate", "--sync", self.window, check_rc=False)
        display.xdotool("key", "shift+F10")
        facts = display.wait_for("the popup menu", lambda: self.session.probe("menu"))
        display.xdotool("key", *(["Down"] * (index + 1)), "Return")
        display.wait_for("the menu to close", lambda: self.session.probe("menu") is None)
        return facts

    def alive(self):
        return self.process.poll() is None

    def close(self):
        """Closes the window as its close button does; the program must end."""
        if self.alive():
            with contextlib.suppress(Exception):
                g.send_close_request(self.session.display.name, self.window)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
                raise g.Failure("the calendar did not end when its window was closed")


@contextlib.contextmanager
def running(session, exe, date, **kwargs):
    program = Program(session, exe, date, **kwargs)
    try:
        yield program
    finally:
        program.close()


def all_numbers(program):
    def shown():
        shot = program.shot()
        return shot if all(g.yellow_count(program.calendar.label_region(shot, d)) >= 8 for d in range(1, 25)) else None

    try:
        return program.session.display.wait_for("all 24 numbers", shown)
    except g.Failure:
        shot = program.shot()
        missing = [d for d in range(1, 25) if g.yellow_count(program.calendar.label_region(shot, d)) < 8]
        raise g.Failure("no yellow number at the labels of doors %s" % missing)


# Window styles (winuser.h).
WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0x00C00000, 0x00080000, 0x00040000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0x00020000, 0x00010000
WS_EX_TOOLWINDOW, WS_EX_APPWINDOW = 0x00000080, 0x00040000
STATE_SYSTEM_UNAVAILABLE = 0x1


def check_window(session, program):
    facts = program.facts
    style, exstyle = int(facts["style"], 16), int(facts["exstyle"], 16)
    g.check(facts["class"] == "TForm1", "the window's class is %r" % facts["class"])
    g.check(g.CAPTION.match(facts["caption"]), "unexpected caption %r" % facts["caption"])
    g.check(facts["client"] == "800x500", "the client area is %s" % facts["client"])
    g.check(style & WS_CAPTION == WS_CAPTION and style & WS_SYSMENU, "no caption with a close button: 0x%x" % style)
    g.check(not style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
            "the window can be minimised, maximised or resized: style 0x%x" % style)
    g.check(exstyle & WS_EX_TOOLWINDOW and exstyle & WS_EX_APPWINDOW,
            "not a tool window with a taskbar button: extended style 0x%x" % exstyle)
    check_icon(session, program)
    # Centred on the screen when first shown.
    x, y, w, h = map(int, re.match(r"(-?\d+),(-?\d+),(\d+)x(\d+)", facts["frame"]).groups())
    sw, sh = session.display.size
    g.check(abs(x + w / 2 - sw / 2) <= 1 and abs(y + h / 2 - sh / 2) <= 1, "the window is not centred: %s" % facts["frame"])
    # What the window manager is told: neither resizing nor maximising.
    hints = g.motif_hints(session.display, program.window)
    g.check(hints, "the window has no Motif hints or allowed actions")
    refused = {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}
    g.check(not refused & set(hints[1]), "openbox allows %s" % sorted(refused & set(hints[1])))


def check_icon(session, program):
    """The icons Wine hands the desktop are the program's own, as packaging/icons draws them
    (Wine does not answer WM_GETICON or GetClassLongPtr from another process)."""
    out = subprocess.run(["xprop", "-id", str(program.window), "-notype", "-f", "_NET_WM_ICON", "32c", " $0+",
                          "_NET_WM_ICON"], env=session.display.env, capture_output=True, text=True, timeout=10).stdout
    values = [int(v) for v in re.findall(r"\d+", out.partition(" ")[2])]
    g.check(len(values) > 2, "the window shows no icon")
    sizes = []
    while len(values) > 2:
        w, h = values[0], values[1]
        pixels, values = values[2:2 + w * h], values[2 + w * h:]
        sizes.append(w)
        png = os.path.join(session.source_dir, "packaging", "icons", "%dx%d.png" % (w, h))
        g.check(os.path.exists(png), "the window's %dx%d icon is no size of packaging/icons" % (w, h))
        want = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
        off = 0
        for i, argb in enumerate(pixels):
            r, gr, b, a = want[4 * i:4 * i + 4]
            seen = ((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, argb >> 24)
            if (a > 128) != (seen[3] > 128) or (a > 128 and max(abs(x - y) for x, y in zip((r, gr, b), seen)) > 24):
                off += 1
        g.check(off <= w * h // 50, "the window's %dx%d icon differs from packaging/icons in %d pixels" % (w, h, off))
    g.check(16 in sizes and 32 in sizes, "the window's icons are %r, not 16 and 32" % sizes)


def scenario_window(session, exe):
    """Class, size, styles, caption and icon; the 24 yellow numbers; --version."""
    with running(session, exe, "2026-11-20") as program:
        check_window(session, program)
        all_numbers(program)
    # Under Wine the program always has the standard handles of the Linux process that
    # started it, so it answers there (the box is for a start from Explorer).
    status, out = session.wine([exe, "--version"], timeout=30)
    g.check(re.fullmatch(r"wintrelor \d+(\.\d+)+\r?\n", out), "--version says %r" % out)


def scenario_door_too_early(session, exe):
    """Door 5 on 20 November: the platform's box with the exact German text, one OK button, no
    icon, the calendar disabled underneath; the door stays closed."""
    with running(session, exe, "2026-11-20") as program:
        program.calendar.click_door(5)
        box = program.box()
        g.check(box.get("caption") == "Wintrelor", "the box's caption is %r" % box.get("caption"))
        g.check(box.get("text") == "Das Fenster öffnet sich erst am 5. Dezember!", "the box says %r" % box.get("text"))
        g.check(box.get("button") == "OK", "the box's buttons are %r" % box.get("button"))
        g.check(box.get("icon", "0") == "0", "the message box shows an icon")
        g.check(box.get("calendar_enabled") == "0", "the calendar can be used while the box is up")
        program.close_box()
        g.check(g.yellow_count(program.calendar.label_region(program.shot(), 5)) >= 8, "door 5's number went")
        g.check(program.alive(), "the program ended")


def scenario_door_open(session, exe):
    check_door_open(session, exe)


def check_door_open(session, exe):
    """Door 7 on 24 December opens: its number goes, its slot changes between two screenshots,
    and nothing outside it and the decorative picture changes."""
    with running(session, exe, "2026-12-24") as program:
        calendar = program.calendar
        before = all_numbers(program)
        calendar.open_door(before, 7)
        g.check(session.probe("box") is None, "opening door 7 showed a box")
        shots = calendar.watch(1.5)
        g.check(calendar.moves(shots, g.SLOTS[6]), "door 7's picture does not move")
        drawn = set()
        for shot in shots:
            drawn.update(calendar.changes(before, shot))
        stray = [p for p in drawn if not g.inside(g.SLOTS[6], p) and not g.inside(g.IMAGE2, p)]
        g.check(not stray, "pixels changed outside door 7's slot, in the regions at %s" % g.regions_of(stray))
        g.check(program.alive(), "the program ended")


def scenario_popup(session, exe):
    """The popup menu: at the pointer from a right click, at the client area's corner from
    the keyboard; the home page's host with the glyph, then the two options."""
    with running(session, exe, "2026-11-20") as program:
        calendar, display = program.calendar, session.display
        calendar.click_door(12, button=3)
        menu = display.wait_for("the popup menu", lambda: session.probe("menu"))
        left, top, w, h = g.LABELS[11]
        at = (calendar.x + left + w // 2, calendar.y + top + h // 2)
        g.check(menu["at"] == "%d,%d" % at, "the menu is at %s, the pointer at %d,%d" % (menu["at"], *at))
        # Wine keeps a menu's items in the process that made it, so probe.exe cannot read them
        # (MN_GETHMENU's handle means nothing elsewhere): the items are chosen by the
        # remember and login_entry scenarios, and the glyph is looked for on the screen.
        time.sleep(0.5)
        shot = program.shot()
        glyph = shot.region(at[0] + 2, at[1] + 2, 34, 18)  # left of the first item's text
        g.check(len(set(glyph)) >= 4, "the menu's first item shows no glyph")
        g.check(session.probe("box") is None, "the right click opened door 12")
        display.xdotool("key", "Escape")
        display.wait_for("the menu to close", lambda: session.probe("menu") is None)
        display.xdotool("windowactivate", "--sync", program.window, check_rc=False)
        display.xdotool("key", "shift+F10")
        menu = display.wait_for("the keyboard's popup menu", lambda: session.probe("menu"))
        g.check(menu["at"] == "%d,%d" % (calendar.x, calendar.y),
                "the keyboard's menu is at %s, not at the client area's corner" % menu["at"])
        display.xdotool("key", "Escape")
        display.wait_for("the menu to close", lambda: session.probe("menu") is None)
        g.check(program.alive(), "the program ended")


def settings_file(session):
    return os.path.join(session.appdata, "Wintrelor", "wintrelor.conf")


def scenario_remember(session, exe):
    """Remembered doors survive a restart; a read-only folder gives the box naming the file."""
    stored = settings_file(session)
    with running(session, exe, "2026-12-24") as program:
        before = all_numbers(program)
        program.menu(1)
        program.calendar.open_door(before, 3)
        session.display.wait_for("the doors to be stored", lambda: os.path.exists(stored) and "3" in g.read_text(stored))
    with running(session, exe, "2026-12-10") as program:
        shot = session.display.wait_for("door 3 to open again", lambda: (lambda s: s if program.calendar.number_gone(
            before, s, 3) else None)(program.shot()))
        g.check(not program.calendar.number_gone(before, shot, 4), "door 4 opened without being remembered")
    # A folder that cannot be written: immutable (chattr +i), since Wine's server, not the
    # program's process, creates the files, and root may write wherever permissions say no.
    folder = os.path.dirname(stored)
    if subprocess.run(["chattr", "+i", folder], capture_output=True).returncode != 0:
        raise g.Skip("the file system here has no immutable folders (chattr +i)")
    try:
        with running(session, exe, "2026-12-24") as program:
            program.calendar.click_door(6)
            box = program.box()
            windows_name = "C:\\users\\%s\\AppData\\Roaming\\Wintrelor\\wintrelor.conf" % getpass.getuser()
            text = box.get("text", "")
            g.check(text.startswith("Die geöffneten Türchen konnten nicht in %s gespeichert werden: " % windows_name),
                    "the box says %r" % text)
            program.close_box()
            g.check(program.alive(), "the program ended")
    finally:
        subprocess.run(["chattr", "-i", folder], capture_output=True)


def scenario_login_entry(session, exe):
    """The login entry: the user's Run value, written and removed from the menu."""
    with running(session, exe, "2026-12-24") as program:
        g.check(session.registry_value(RUN_KEY, "Wintrelor") is None, "a login entry is there before it was asked for")
        program.menu(2)
        value = session.display.wait_for("the login entry", lambda: session.registry_value(RUN_KEY, "Wintrelor"))
        g.check(value.endswith('wintrelor.exe" --autostart') and value.startswith('"'),
                "the login entry is %r" % value)
        program.menu(2)
        session.display.wait_for("the login entry to go", lambda: session.registry_value(RUN_KEY, "Wintrelor") is None)


def scenario_accessible(session, exe):
    """The doors through AccessibleObjectFromWindow: "Türchen N", closed or open, and a Press
    that returns at once and opens the door."""
    with running(session, exe, "2026-12-24") as program:
        before = all_numbers(program)
        doors = session.probe("accessible")
        g.check(doors, "AccessibleObjectFromWindow gave no object for the window")
        g.check(doors["children"] == "24", "the window has %s accessible children" % doors["children"])
        names = [doors["name%d" % n] for n in range(1, 25)]
        g.check(names == ["Türchen %d" % n for n in range(1, 25)], "the doors are named %r" % names)
        g.check(all(doors["description%d" % n] == "geschlossen" for n in range(1, 25)),
                "not every door is closed: %r" % [doors["description%d" % n] for n in range(1, 25)])
        press = session.probe("press", 7)
        g.check(press["result"] == "0x00000000", "the door's default action answered %s" % press["result"])
        g.check(float(press["ms"]) < 100, "the default action took %s ms" % press["ms"])
        session.display.wait_for("door 7 to open", lambda: program.calendar.number_gone(before, program.shot(), 7))
        doors = session.probe("accessible")
        g.check(doors["description7"] == "geöffnet", "door 7 is %r after opening" % doors["description7"])
        g.check(int(doors["state7"], 16) & STATE_SYSTEM_UNAVAILABLE, "the opened door can still be pressed")


def installed_files(session):
    local = os.path.join(session.user_dir, "AppData", "Local", "Programs")
    return {"program": os.path.join(local, "Wintrelor", "wintrelor.exe"),
            "folder": os.path.join(local, "Wintrelor"),
            "shortcut": os.path.join(session.appdata, "Microsoft", "Windows", "Start Menu", "Programs", "Wintrelor.lnk")}


def apps_entries(session):
    """The Apps entries (display name, version, publisher) Windows Installer recorded for us."""
    text = session.registry_export("HKLM")
    entries = []
    for block in re.split(r"\r?\n(?=\[)", text):
        if re.search(r"\\Uninstall\\\{[0-9A-F-]+\}\]", block) and '"DisplayName"="Wintrelor"' in block:
            version = re.search(r'"DisplayVersion"="([^"]*)"', block)
            publisher = re.search(r'"Publisher"="([^"]*)"', block)
            entries.append((version.group(1) if version else None, publisher.group(1) if publisher else None))
    return entries


def check_shortcut(session, shortcut):
    """The Start-menu entry starts the calendar, as a click on it does (the shell opens the
    link)."""
    display = session.display
    link = "C:\\" + os.path.relpath(shortcut, os.path.join(session.prefix, "drive_c")).replace("/", "\\")
    opener = subprocess.Popen([WINE, "start", link], env=session.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        window = display.wait_for("the calendar started from the Start menu",
                                  lambda: display.windows("Wintrelor (von|by)"))[0]
        g.send_close_request(display.name, window)
        display.wait_for("the calendar to close", lambda: not display.windows("Wintrelor (von|by)"))
    finally:
        opener.wait(timeout=30)


def msiexec(session, *args):
    status, _ = session.wine(["msiexec", *args, "/qn"], timeout=120, check_rc=False)
    g.check(status == 0, "msiexec %s ended with status %d" % (" ".join(args), status))


def msi_version(msi):
    return re.search(r"Wintrelor-([0-9.]+)-x64\.msi$", msi).group(1)


def scenario_installer(session, args):
    """Installed per user without elevation, run, upgraded in place, uninstalled: nothing of
    ours left, the login entry and the remembered doors included."""
    files = installed_files(session)
    g.check(not os.path.exists(files["folder"]), "the calendar is installed already")
    msiexec(session, "/i", session.windows_path(args.msi))
    for what, path in files.items():
        g.check(os.path.exists(path), "no %s after installing: %s" % (what, path))
    entries = apps_entries(session)
    g.check(len(entries) == 1 and entries[0][0] == msi_version(args.msi) and entries[0][1],
            "Apps shows %r" % entries)
    icon = re.search(r'"ProductIcon"="([^"]*wintrelor\.ico)"', session.registry_export("HKCU"))
    icon_path = icon.group(1).replace("\\\\", "\\")[3:].replace("\\", "/") if icon else ""  # C:\\x -> x
    g.check(icon and os.path.exists(os.path.join(session.prefix, "drive_c", icon_path)), "Apps has no icon for the calendar")
    check_door_open(session, files["program"])
    with running(session, files["program"], "2026-11-20") as program:
        check_window(session, program)
    check_shortcut(session, files["shortcut"])
    # What the installed calendar leaves when asked: remembered doors and its login entry.
    stored = settings_file(session)
    with running(session, files["program"], "2026-12-24") as program:
        before = all_numbers(program)
        program.menu(1)
        program.calendar.open_door(before, 3)
        session.display.wait_for("the doors to be stored", lambda: os.path.exists(stored))
        program.menu(2)
        entry = session.display.wait_for("the login entry", lambda: session.registry_value(RUN_KEY, "Wintrelor"))
        g.check(files["program"].split("/")[-1] in entry and "Programs\\Wintrelor" in entry,
                "the login entry %r does not start the installed calendar" % entry)
    removal = args.msi
    if args.msi_next:
        msiexec(session, "/i", session.windows_path(args.msi_next))
        entries = apps_entries(session)
        g.check(entries == [(msi_version(args.msi_next), entries[0][1])], "after the upgrade Apps shows %r" % entries)
        g.check(os.path.exists(files["program"]) and os.path.exists(files["shortcut"]), "the upgrade lost the program")
        g.check(os.path.exists(stored), "the upgrade took the remembered doors")
        # Windows keeps the login entry through an upgrade too (the old version's removal has
        # UPGRADINGPRODUCTCODE set). Wine removes the old version by a separate
        # "msiexec /i {product} REMOVE=ALL" without it, which takes the entry: not checked.
        removal = args.msi_next
    msiexec(session, "/x", session.windows_path(removal))
    left = [path for path in [*files.values(), os.path.dirname(files["folder"]), stored, os.path.dirname(stored)]
            if os.path.exists(path)]
    g.check(not left, "left after uninstalling: %s" % left)
    g.check(session.registry_value(RUN_KEY, "Wintrelor") is None, "the login entry is left after uninstalling")
    g.check(apps_entries(session) == [], "Apps still shows the calendar")
    for root in ("HKCU", "HKLM"):
        ours = [line for line in session.registry_export(root).splitlines() if "wintrelor" in line.lower()]
        g.check(not ours, "%s keeps %s" % (root, ours[:5]))
    if args.msi_later:
        # The older package refuses to replace one newer in the first three fields of its
        # version (Windows Installer does not look at the fourth, so one newer only there would
        # be replaced). Not after the upgrade above: Wine's removal of the replaced version
        # takes the upgrade code's record of the new one with it, which Windows keeps.
        msiexec(session, "/i", session.windows_path(args.msi_later))
        status, _ = session.wine(["msiexec", "/i", session.windows_path(args.msi), "/qn"], timeout=120, check_rc=False)
        entries = apps_entries(session)
        g.check(status != 0 and entries == [(msi_version(args.msi_later), entries[0][1])],
                "the older package installed over the newer one: Apps shows %r" % entries)
        msiexec(session, "/x", session.windows_path(args.msi_later))
        g.check(apps_entries(session) == [] and not os.path.exists(files["folder"]), "the newer package stayed")


def scenario_portable(session, args):
    """The portable zip: unpacked into a bare folder, the calendar runs from there and
    gifinfo.exe reads a picture; the read-me carries the version."""
    folder = os.path.join(session.prefix, "drive_c", "portable")
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run(["unzip", "-q", args.zip, "-d", folder], check=True, timeout=60)
    inside = os.listdir(folder)
    g.check(len(inside) == 1, "the zip holds %r, not one folder" % inside)
    root = os.path.join(folder, inside[0])
    g.check(sorted(os.listdir(root)) == ["README.txt", "gifinfo.exe", "wintrelor.exe"],
            "the zip's folder holds %r" % sorted(os.listdir(root)))
    version = re.search(r"Wintrelor-([0-9.]+)-windows-x64\.zip$", args.zip).group(1)
    with open(os.path.join(root, "README.txt"), encoding="utf-8-sig") as f:
        g.check("Wintrelor %s" % version in f.read(), "the read-me does not name version %s" % version)
    with running(session, os.path.join(root, "wintrelor.exe"), "2026-11-20") as program:
        all_numbers(program)
    picture = shutil.copy(os.path.join(session.source_dir, "assets", "GIF", "BILD1.gif"), root)
    status, out = session.wine([os.path.join(root, "gifinfo.exe"), picture], timeout=60, check_rc=False)
    g.check(status == 0 and out.strip(), "gifinfo.exe from the zip: status %d, %r" % (status, out[:200]))
    shutil.rmtree(folder, ignore_errors=True)


def take_screenshot(session, exe, path):
    """The README's picture: the calendar on 24 December with a few doors open."""
    with running(session, exe, "2026-12-24") as program:
        before = all_numbers(program)
        for door in (3, 7, 14, 24):
            program.calendar.open_door(before, door)
        time.sleep(1.5)
        subprocess.run(["import", "-display", session.display.name, "-window", str(program.window), path],
                       check=True, timeout=30)


SCENARIOS = {
    "window": scenario_window,
    "door_too_early": scenario_door_too_early,
    "door_open": scenario_door_open,
    "popup": scenario_popup,
    "remember": scenario_remember,
    "login_entry": scenario_login_entry,
    "accessible": scenario_accessible,
}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--msi")
    parser.add_argument("--msi-next")
    parser.add_argument("--msi-later")
    parser.add_argument("--zip")
    parser.add_argument("--work")
    parser.add_argument("--screenshot")
    parser.add_argument("scenarios", nargs="*")
    args = parser.parse_args(argv[1:])
    names = args.scenarios or list(SCENARIOS) + (["installer"] if args.msi else []) + (["portable"] if args.zip else [])
    work = args.work or tempfile.mkdtemp(prefix="wintrelor-wine-")
    os.makedirs(work, exist_ok=True)
    # Stopped from outside (the test script's time limit): the display, openbox and the Wine
    # server are still ended.
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(128 + signum))
    passed, failed, skipped = [], [], []
    session = None
    started = time.monotonic()
    try:
        with time_limit(60, "starting Xvfb, openbox and Wine"):
            session = Session(os.path.abspath(work), args.source, os.path.abspath(args.probe))
        exe = os.path.abspath(args.exe)
        for name in names:
            left = RUN_LIMIT - (time.monotonic() - started)
            if left < 10:
                failed.append(name)
                print("FAIL %s: the run's time limit was reached before it" % name, flush=True)
                continue
            try:
                session.forget()
                with time_limit(int(min(SCENARIO_LIMIT, left)), "scenario " + name):
                    if name == "installer":
                        scenario_installer(session, args)
                    elif name == "portable":
                        scenario_portable(session, args)
                    elif name == "screenshot":
                        take_screenshot(session, exe, args.screenshot)
                    else:
                        SCENARIOS[name](session, exe)
                passed.append(name)
                print("PASS " + name, flush=True)
            except g.Skip as reason:
                skipped.append(name)
                print("SKIP %s: %s" % (name, reason), flush=True)
            except (g.Failure, TimeLimit, subprocess.TimeoutExpired, KeyError) as failure:
                failed.append(name)
                print("FAIL %s: %s: %s" % (name, type(failure).__name__, failure), flush=True)
    finally:
        if session:
            session.close()
    print("wine: %d passed, %d failed" % (len(passed), len(failed)) + (", %d skipped" % len(skipped) if skipped else ""))
    return 0 if not failed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
