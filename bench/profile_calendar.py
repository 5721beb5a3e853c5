#!/usr/bin/env python3
"""Profiles the calendar with every door open (24 December, libfaketime) on a virtual
display: perf record (cpu-clock) of the whole process for a while, then a flat report
of the busiest symbols, per thread kind.

usage: profile_calendar.py PROGRAM [--seconds S] [--out FILE.data]
(PERF_EXTRA: more perf record options, e.g. "--call-graph dwarf,16384")
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "gui"))
import gui_test  # noqa: E402


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--seconds", type=float, default=15.0)
    parser.add_argument("--out", default="/tmp/calendar.perf.data")
    args = parser.parse_args(argv[1:])
    display = gui_test.Display()
    try:
        calendar = gui_test.Calendar(display, os.path.abspath(args.program), os.path.join(HERE, ".."),
                                     "2026-12-24 12:00:00")
        try:
            for door in range(1, 25):
                calendar.click_door(door)
            time.sleep(2)
            subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-F", "2000"] + os.environ.get("PERF_EXTRA", "").split() + ["-p", str(calendar.process.pid),
                            "-o", args.out, "--", "sleep", str(args.seconds)], check=True)
        finally:
            calendar.close()
    finally:
        display.close()
    report = subprocess.run(["perf", "report", "-i", args.out, "--no-children", "--sort", "comm,dso,sym",
                             "--percent-limit", "0.7", "--stdio"], capture_output=True, text=True).stdout
    print("\n".join(line for line in report.splitlines() if line.strip() and not line.startswith("#")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
