#!/usr/bin/env python3
"""When the calendar's frames reach the screen (not a test: it prints figures).

Each run starts PROGRAM on a virtual display on 24 December, opens every door, lets the
animations settle, then takes CPU time (utime + stime of /proc/PID/stat) and the context
switches of every thread (/proc/PID/task/*/status) over QUIET seconds, and then looks at
the window through X11 shared memory (FramePollerPosix.cpp, built here) for SECONDS, noting
the instant each picture's slot changes.

Each picture's due instants follow from its stored delays (12 ms a unit, 0 meaning 10,
below 3 meaning 3): frame k of loop m is due at A + m * P + (the delays before k), P
being the whole loop. A, the schedule's start, is fitted per picture (the best of the
schedules that put one of the first changes on a frame), so an error is a frame's
visible instant less its nearest due instant: the mean shows a bias, the 95th
percentile of the absolute error the jitter, and the slope of the errors over time the
drift per loop (in ms and in per cent of the loop). Slot areas that other slots overlap
are left out of each slot, so every change is one picture's.

Several programs (before and after a change) are run alternately, RUNS times each.
usage: frame_timing_bench.py [--runs N] [--seconds S] [--quiet Q] PROGRAM...
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(SOURCE, "tests", "gui"))
import gui_test  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")
UNIT_MS = 12


def gif_delays(path):
    """The stored delay of each frame of a GIF file (0 where a frame has no control block)."""
    data = open(path, "rb").read()
    pos = 13
    if data[10] & 0x80:
        pos += 3 << ((data[10] & 7) + 1)
    delays, pending = [], None

    def skip_sub_blocks(p):
        while data[p]:
            p += data[p] + 1
        return p + 1

    while pos < len(data) and data[pos] != 0x3B:
        if data[pos] == 0x21:
            if data[pos + 1] == 0xF9 and pending is None:
                pending = data[pos + 4] | data[pos + 5] << 8
            pos = skip_sub_blocks(pos + 2)
        elif data[pos] == 0x2C:
            flags = data[pos + 9]
            pos += 10
            if flags & 0x80:
                pos += 3 << ((flags & 7) + 1)
            pos = skip_sub_blocks(pos + 1)
            delays.append(pending or 0)
            pending = None
        else:
            break
    return delays


def played_ms(delay):
    return UNIT_MS * (10 if delay == 0 else max(delay, 3))


def slot_pictures():
    """(name, slot rectangle, picture resource) for the decorative picture and each door."""
    table = open(os.path.join(SOURCE, "app", "DoorTable.cpp")).read()
    rows = re.findall(r'TDoorInfo\{(\d+), "Label\d+", "Image\d+", "(Bild\d+)"', table)
    pictures = [("decor", gui_test.IMAGE2, "Bild1")]
    for door, bild in sorted(rows, key=lambda r: int(r[0])):
        pictures.append(("door %s" % door, gui_test.SLOTS[int(door) - 1], bild))
    return pictures


def own_spans(rects):
    """Per rectangle, the row spans of its pixels that no other rectangle covers."""
    cover = [bytearray(800) for _ in range(500)]
    for x, y, w, h in rects:
        for row in range(max(y, 0), min(y + h, 500)):
            for col in range(max(x, 0), min(x + w, 800)):
                cover[row][col] = min(cover[row][col] + 1, 2)
    result = []
    for x, y, w, h in rects:
        spans = []
        for row in range(max(y, 0), min(y + h, 500)):
            start = None
            for col in range(max(x, 0), min(x + w, 800) + 1):
                alone = col < min(x + w, 800) and cover[row][col] == 1
                if alone and start is None:
                    start = col
                elif not alone and start is not None:
                    spans.append((row, start, col))
                    start = None
        result.append(spans)
    return result


def build_poller():
    binary = os.path.join(tempfile.gettempdir(), "frame_poller-%d" % os.getuid())
    source = os.path.join(HERE, "FramePollerPosix.cpp")
    if not os.path.exists(binary) or os.path.getmtime(binary) < os.path.getmtime(source):
        subprocess.run(["c++", "-O2", "-o", binary, source, "-lX11", "-lXext"], check=True)
    return binary


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def switches(pid):
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            for line in open("/proc/%d/task/%s/status" % (pid, tid)):
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def timing(times, delays):
    """Mean error, 95th percentile of the absolute error and drift per loop (ms, %) of
    the change instants (ms) against the picture's schedule; None with too few changes."""
    played = [played_ms(d) for d in delays]
    period = sum(played)
    offsets = [sum(played[:k]) for k in range(len(played))]
    if len(times) < 4 or len(played) < 2:
        return None

    def errors(anchor):
        out = []
        for t in times:
            phase = (t - anchor) % period
            best = min((phase - o for o in offsets + [period]), key=abs)
            out.append(best)
        return out

    anchors = [t - o for t in times[:5] for o in offsets]
    anchor = min(anchors, key=lambda a: statistics.median(abs(e) for e in errors(a)))
    errs = errors(anchor)
    mean_t = statistics.fmean(times)
    mean_e = statistics.fmean(errs)
    slope = sum((t - mean_t) * (e - mean_e) for t, e in zip(times, errs)) / sum((t - mean_t) ** 2 for t in times)
    return dict(mean=mean_e, p95=percentile([abs(e) for e in errs], 95), drift_ms=slope * period,
                drift_pct=slope * 100, changes=len(times), loop_ms=period)


def one_run(program, display, poller, pictures, spans, args):
    runtime = tempfile.mkdtemp(prefix="frames-")
    env = dict(display.env, XDG_RUNTIME_DIR=runtime, HOME=runtime, PULSE_SERVER="unix:/nonexistent")
    process = subprocess.Popen([program, "--date", "2026-12-24"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        window = display.wait_for("window", lambda: display.windows("Wintrelor (von|by)"), timeout=60)[0]
        calendar = gui_test.Calendar.attach(display, window)
        time.sleep(1.5)
        before = display.screenshot()
        for door in range(1, 25):
            calendar.click_door(door)
        display.xdotool("mousemove", 1000, 760)
        display.wait_for("every door open", lambda: all(
            calendar.number_gone(before, shot, d) for shot in [display.screenshot()] for d in range(1, 25)),
            timeout=60)
        time.sleep(3)
        c0, s0, t0 = cpu_seconds(process.pid), switches(process.pid), time.monotonic()
        time.sleep(args.quiet)
        c1, s1, t1 = cpu_seconds(process.pid), switches(process.pid), time.monotonic()
        areas = "".join("%d %d %s\n" % (i, len(s), " ".join("%d %d %d" % span for span in s))
                        for i, s in enumerate(spans))
        polled = subprocess.run([poller, str(window), str(args.seconds)], input=areas, env=display.env,
                                capture_output=True, text=True, check=True)
    finally:
        os.killpg(process.pid, 15)
        process.wait(timeout=20)
    changes = [[] for _ in pictures]
    for line in polled.stdout.splitlines():
        ns, area, _ = line.split()
        changes[int(area)].append(int(ns) / 1e6)
    looks = int(polled.stderr.split()[-1])
    figures = []
    for (name, _, bild), times in zip(pictures, changes):
        # The first change of each area is the poller's first look, not a frame.
        figures.append((name, timing(times[1:], gif_delays(os.path.join(SOURCE, "assets", "GIF",
                                                                        bild.upper() + ".gif")))))
    wall = t1 - t0
    return dict(cpu=100 * (c1 - c0) / wall, switches=(s1 - s0) / wall, looks=looks / args.seconds,
                pictures=figures)


def summary(label, run):
    good = [f for _, f in run["pictures"] if f]
    print("%s: CPU %.2f %% of one core, %.0f context switches/s, %.0f looks/s; over %d pictures: "
          "mean error %+.1f ms, 95th percentile %.1f ms (worst %.1f), drift per loop %+.3f %% (worst %+.3f %%)"
          % (label, run["cpu"], run["switches"], run["looks"], len(good), statistics.median(f["mean"] for f in good),
             statistics.median(f["p95"] for f in good), max(f["p95"] for f in good),
             statistics.median(f["drift_pct"] for f in good), max((f["drift_pct"] for f in good), key=abs)),
          flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("programs", nargs="+")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--quiet", type=float, default=15)
    parser.add_argument("--verbose", action="store_true", help="figures of every picture")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.programs]
    pictures = slot_pictures()
    spans = own_spans([rect for _, rect, _ in pictures])
    poller = build_poller()
    display = gui_test.Display()
    try:
        for r in range(args.runs):
            order = programs if r % 2 == 0 else programs[::-1]
            for program in order:
                run = one_run(program, display, poller, pictures, spans, args)
                label = "run %d %s" % (r + 1, program)
                summary(label, run)
                if args.verbose:
                    for name, f in run["pictures"]:
                        if f:
                            print("  %-8s loop %5d ms, %3d changes: mean %+6.1f ms, p95 %5.1f ms, drift %+6.1f ms "
                                  "= %+.3f %% per loop" % (name, f["loop_ms"], f["changes"], f["mean"], f["p95"],
                                                          f["drift_ms"], f["drift_pct"]))
                        else:
                            print("  %-8s too few changes" % name)
    finally:
        display.close()


if __name__ == "__main__":
    main()
