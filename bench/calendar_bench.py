#!/usr/bin/env python3
"""Benchmarks of the whole calendar on a virtual X display (not tests: they print
figures and judge nothing).

  first paint  time from starting the process to the window's first paint, as the
               program reports it (WINTRELOR_REPORT_FIRST_PAINT=1: the monotonic
               instant of its first paintEvent), measured from just before the launch
  all doors    on 24 December every door opened by clicks: CPU time (utime + stime
               of /proc/PID/stat) per second of wall time over a window of seconds,
               and peak resident memory (VmHWM of /proc/PID/status)
  remembered   (--remembered) first paint on 24 December with all 24 doors
               remembered against none, starts taking turns; then the time a door
               click spends asking for the store on the window's thread against the
               time the write takes on the writer thread (WINTRELOR_REPORT_STORE=1),
               with a clean settings file and with an 11 MB file that is not ours

usage: calendar_bench.py PROGRAM [--runs N] [--seconds S] [--remembered]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gui"))
import gui_test  # noqa: E402  (the display, the calendar and its coordinates)

FIRST_PAINT = re.compile(r"first paint at monotonic ([0-9.]+) ms")


def first_paint_ms(display, program, runtime, config=None, args=()):
    env = dict(display.env, WINTRELOR_REPORT_FIRST_PAINT="1", XDG_RUNTIME_DIR=runtime, HOME=runtime,
               PULSE_SERVER="unix:" + os.path.join(runtime, "no-pulse"))
    if config:
        env["XDG_CONFIG_HOME"] = config
    launched = time.monotonic() * 1000.0
    process = subprocess.Popen([program, *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True)
    try:
        for line in process.stderr:
            match = FIRST_PAINT.search(line)
            if match:
                return float(match.group(1)) - launched
        raise gui_test.Failure("the program ended without reporting its first paint")
    finally:
        process.terminate()
        process.wait(timeout=10)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime, stime


def status_kb(pid, key):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return -1


def all_doors(display, program, seconds):
    source_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    calendar = gui_test.Calendar(display, program, source_dir, "2026-12-24 12:00:00")
    try:
        pid = calendar.process.pid
        idle_start, idle_wall = cpu_seconds(pid), time.monotonic()
        time.sleep(5)
        idle = (cpu_seconds(pid) - idle_start) / (time.monotonic() - idle_wall)
        before = display.screenshot()
        for door in range(1, 25):
            calendar.click_door(door)
        shot = display.screenshot()
        shut = [door for door in range(1, 25) if not calendar.number_gone(before, shot, door)]
        gui_test.check(not shut, "doors %s did not open" % shut)
        time.sleep(2)  # let the last door's first frames settle
        rss0 = status_kb(pid, "VmRSS")
        cpu0, wall0 = cpu_seconds(pid), time.monotonic()
        time.sleep(seconds)
        busy = (cpu_seconds(pid) - cpu0) / (time.monotonic() - wall0)
        threads = len(os.listdir("/proc/%d/task" % pid))
        return idle, busy, status_kb(pid, "VmHWM"), rss0, status_kb(pid, "VmRSS"), threads
    finally:
        calendar.close()


def settings_folder(runtime, name, text=None, junk_bytes=0):
    """A configuration folder holding a settings file with that text, or junk, or nothing."""
    config = os.path.join(runtime, name)
    os.makedirs(os.path.join(config, "wintrelor"), exist_ok=True)
    stored = os.path.join(config, "wintrelor", "wintrelor.conf")
    if text is not None:
        with open(stored, "w") as f:
            f.write(text)
    elif junk_bytes:
        with open(stored, "wb") as f:
            f.write(os.urandom(junk_bytes))
    return config


def remembered_first_paint(display, program, runtime, runs):
    every_door = "[General]\nRememberOpenedDoors=true\n\n[OpenedDoors]\n2026=%s\n" % ",".join(map(str, range(1, 25)))
    ways = {"none": settings_folder(runtime, "none"), "all 24": settings_folder(runtime, "all", every_door)}
    times = {way: [] for way in ways}
    first_paint_ms(display, program, runtime, ways["all 24"], ["--date", "2026-12-24"])  # warm the caches
    for _ in range(runs):
        for way, config in ways.items():
            times[way].append(first_paint_ms(display, program, runtime, config, ["--date", "2026-12-24"]))
    for way, values in times.items():
        print("first paint, %s remembered: median %.0f ms, min %.0f ms, max %.0f ms over %d alternated starts (%s)"
              % (way, statistics.median(values), min(values), max(values), len(values),
                 " ".join("%.0f" % v for v in values)))


def store_times(display, program, runtime, junk_bytes):
    """Milliseconds a click spends asking for the store, and the writes' own times."""
    source_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    config = settings_folder(runtime, "store-%d" % junk_bytes, None if junk_bytes else
                             "[General]\nRememberOpenedDoors=true\n", junk_bytes)
    errors = os.path.join(runtime, "store-stderr.txt")
    with open(errors, "w") as err:
        calendar = gui_test.Calendar(display, program, source_dir, "2026-12-24 12:00:00", stderr=err,
                                     extra_env={"XDG_CONFIG_HOME": config, "WINTRELOR_REPORT_STORE": "1"})
    try:
        if junk_bytes:
            gui_test.choose_menu_item(display, calendar, 1)
        for door in range(1, 25):
            calendar.click_door(door)
        def text():
            with open(errors) as f:
                return f.read()
        display.wait_for("the stores", lambda: text().count("store asked") >= 24)
        time.sleep(1.0)  # the last write
    finally:
        calendar.close()
    asked = [float(v) for v in re.findall(r"store asked in ([0-9.]+) ms", text())]
    written = [float(v) for v in re.findall(r"store written in ([0-9.]+) ms", text())]
    return asked, written


def remembered(display, program, runtime, runs):
    remembered_first_paint(display, program, runtime, runs)
    for junk, label in ((0, "a clean settings file"), (11 * 1024 * 1024, "an 11 MB file not ours at the start")):
        asked, written = store_times(display, program, runtime, junk)
        print("door click with %s: the window's thread asks for the store in median %.3f ms, max %.3f ms (%d clicks;"
              " a frame is 16.7 ms); the writer thread writes in median %.2f ms, max %.2f ms (%d writes)"
              % (label, statistics.median(asked), max(asked), len(asked), statistics.median(written), max(written),
                 len(written)))


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--remembered", action="store_true")
    args = parser.parse_args(argv[1:])
    program = os.path.abspath(args.program)
    display = gui_test.Display()
    runtime = tempfile.mkdtemp(prefix="wintrelor-bench-")
    try:
        if args.remembered:
            remembered(display, program, runtime, args.runs)
            return 0
        first_paint_ms(display, program, runtime)  # warm the caches: libraries, fonts
        times = [first_paint_ms(display, program, runtime) for _ in range(args.runs)]
        print("first paint: median %.0f ms, min %.0f ms, max %.0f ms over %d runs (goal < 150 ms)"
              % (statistics.median(times), min(times), max(times), len(times)))
        idle, busy, hwm, rss0, rss, threads = all_doors(display, program, args.seconds)
        print("cpu, Bild1 only: %.2f %% of one core" % (100 * idle))
        print("cpu, all 24 doors and Bild1 over %.0f s: %.2f %% of one core (goal < 2 %%)" % (args.seconds, 100 * busy))
        print("memory, all doors open: peak resident %.1f MB (goal < 60 MB); resident %.1f MB at the start of the"
              " measured time, %.1f MB at its end; %d threads" % (hwm / 1024, rss0 / 1024, rss / 1024, threads))
    finally:
        display.close()
        subprocess.run(["rm", "-rf", runtime])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
