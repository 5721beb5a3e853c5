#!/usr/bin/env python3
"""The calendar against the QMovie program (bench/QMovieCalendar.cpp) on a virtual X
display: alternately, several rounds, the same measures side by side. Figures only,
no verdict.

  all doors    the calendar on 24 December (libfaketime) with every door opened by
               clicks; the QMovie program with every picture playing (--all). Over a
               window of seconds: CPU (utime + stime) per second of wall time, peak
               and current resident memory, threads, voluntary and involuntary context
               switches per second (summed over the threads), shared libraries mapped
  first paint  launch to first paint, as each program reports it, alternated starts

usage: qmovie_bench.py CALENDAR QMOVIE_PROGRAM [--rounds N] [--seconds S] [--starts N]
                       [--baseline OTHER_CALENDAR]
(--baseline: an earlier build of the calendar, measured in the same rotation)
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
SOURCE_DIR = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "gui"))
import gui_test  # noqa: E402

FIRST_PAINT = re.compile(r"first paint at monotonic ([0-9.]+) ms")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status_kb(pid, key):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return -1


def thread_cpu_seconds(pid):
    """CPU seconds of the main thread and of all other threads together."""
    main = others = 0.0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue
        seconds = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        if int(task) == pid:
            main += seconds
        else:
            others += seconds
    return main, others


def switches(pid):
    voluntary = involuntary = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches:"):
                        voluntary += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        involuntary += int(line.split()[1])
        except FileNotFoundError:
            pass
    return voluntary, involuntary


def libraries(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return len({line.split()[-1] for line in maps if ".so" in line.split()[-1]})


def measure(pid, seconds):
    cpu0, wall0, (vol0, inv0) = cpu_seconds(pid), time.monotonic(), switches(pid)
    main0, others0 = thread_cpu_seconds(pid)
    time.sleep(seconds)
    wall = time.monotonic() - wall0
    vol1, inv1 = switches(pid)
    main1, others1 = thread_cpu_seconds(pid)
    return {"cpu %": 100 * (cpu_seconds(pid) - cpu0) / wall,
            "main thread cpu %": 100 * (main1 - main0) / wall,
            "other threads cpu %": 100 * (others1 - others0) / wall,
            "peak MB": status_kb(pid, "VmHWM") / 1024,
            "resident MB": status_kb(pid, "VmRSS") / 1024,
            "threads": len(os.listdir("/proc/%d/task" % pid)),
            "vol. switches/s": (vol1 - vol0) / wall,
            "invol. switches/s": (inv1 - inv0) / wall,
            "libraries": libraries(pid)}


def calendar_all_doors(display, program, seconds):
    calendar = gui_test.Calendar(display, program, SOURCE_DIR, "2026-12-24 12:00:00")
    try:
        for door in range(1, 25):
            calendar.click_door(door)
        time.sleep(2)
        return measure(calendar.process.pid, seconds)
    finally:
        calendar.close()


def qmovie_all_doors(display, program, seconds, runtime):
    # The same preloaded libfaketime as the calendar's, which pays for it on every clock read.
    env = dict(display.env, XDG_RUNTIME_DIR=runtime, HOME=runtime, **gui_test.fake_date_env("2026-12-24 12:00:00"))
    process = subprocess.Popen([program, os.path.join(SOURCE_DIR, "assets"), "--all"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        display.wait_for("the QMovie window", lambda: display.windows("QMovie calendar"))
        time.sleep(3)  # the same settling as the calendar's clicks and pause
        return measure(process.pid, seconds)
    finally:
        process.terminate()
        process.wait(timeout=10)


def first_paint_ms(display, command, runtime, extra_env=None):
    env = dict(display.env, WINTRELOR_REPORT_FIRST_PAINT="1", XDG_RUNTIME_DIR=runtime, HOME=runtime,
               PULSE_SERVER="unix:" + os.path.join(runtime, "no-pulse"), **(extra_env or {}))
    launched = time.monotonic() * 1000.0
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        for line in process.stderr:
            match = FIRST_PAINT.search(line)
            if match:
                return float(match.group(1)) - launched
        raise gui_test.Failure("%s ended without reporting its first paint" % command[0])
    finally:
        process.terminate()
        process.wait(timeout=10)


def table(title, rows):
    keys = list(rows[0][1].keys())
    print(title)
    print("%-22s" % "" + "".join("%12s" % name for name, _ in rows))
    for key in keys:
        print("%-22s" % key + "".join(("%12.2f" if "/" in name else "%12.1f") % values[key] for name, values in rows))


def median_of(runs):
    return {key: statistics.median(run[key] for run in runs) for key in runs[0]}


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("calendar")
    parser.add_argument("qmovie")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--starts", type=int, default=10)
    parser.add_argument("--baseline")
    parser.add_argument("--skip-doors", action="store_true")
    parser.add_argument("--skip-starts", action="store_true")
    args = parser.parse_args(argv[1:])
    calendar, qmovie = os.path.abspath(args.calendar), os.path.abspath(args.qmovie)
    display = gui_test.Display()
    runtime = tempfile.mkdtemp(prefix="wintrelor-bench-")
    try:
        programs = [("calendar", calendar, True), ("QMovie", qmovie, False)]
        if args.baseline:
            programs.insert(0, ("baseline", os.path.abspath(args.baseline), True))
        if not args.skip_doors:
            runs = {name: [] for name, _, _ in programs}
            for round_ in range(args.rounds):
                # Rotate the order, so that none always meets the warmer (or busier) machine.
                shift = round_ % len(programs)
                for name, program, is_calendar in programs[shift:] + programs[:shift]:
                    if is_calendar:
                        runs[name].append(calendar_all_doors(display, program, args.seconds))
                    else:
                        runs[name].append(qmovie_all_doors(display, program, args.seconds, runtime))
                print("round %d: " % (round_ + 1) + ", ".join("%s %.2f %% cpu" % (name, runs[name][-1]["cpu %"])
                                                              for name, _, _ in programs), flush=True)
            medians = [(name, median_of(runs[name])) for name, _, _ in programs]
            theirs = dict(medians)["QMovie"]
            for name, values in list(medians):
                if name != "QMovie":
                    medians.append(("%s/QMovie" % name[:4], {key: (values[key] / theirs[key] if theirs[key] else
                                                                   float("nan")) for key in values}))
            table("all doors, medians of %d rounds of %.0f s:" % (args.rounds, args.seconds), medians)
        if not args.skip_starts:
            commands = [(name, [program] if is_calendar else [program, os.path.join(SOURCE_DIR, "assets")])
                        for name, program, is_calendar in programs]
            for _, command in commands:
                first_paint_ms(display, command, runtime)  # warm the caches: libraries, fonts
            times = {name: [] for name, _ in commands}
            for _ in range(args.starts):
                for name, command in commands:
                    times[name].append(first_paint_ms(display, command, runtime))
            qmovie_median = statistics.median(times["QMovie"])
            print("first paint, %d alternated starts:" % args.starts)
            for name, _ in commands:
                t = times[name]
                print("  %-9s median %4.0f ms  min %4.0f  max %4.0f  median/QMovie %.2f"
                      % (name, statistics.median(t), min(t), max(t), statistics.median(t) / qmovie_median))
    finally:
        display.close()
        subprocess.run(["rm", "-rf", runtime])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
