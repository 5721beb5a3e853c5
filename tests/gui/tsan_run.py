#!/usr/bin/env python3
"""The whole calendar under ThreadSanitizer: a build made with -fsanitize=thread runs on
24 December on a virtual display, every door is opened by a click, the animations play
for a while, and then the window is closed the way a window manager closes it. Passes
when the program ends normally and ThreadSanitizer reported nothing beyond the
suppressions file (the libraries that are not instrumented).

usage: tsan_run.py PROGRAM SOURCE_DIR [--seconds S] [--suppressions FILE] [--log FILE]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gui_test  # noqa: E402

REPORT = re.compile(r"^WARNING: ThreadSanitizer: (.*)$|^ThreadSanitizer: (.*)$", re.MULTILINE)
# A sanitizer build starts, opens doors and ends much more slowly than a plain one.
SLOW = 120.0


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("source_dir")
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--suppressions", default=os.path.join(HERE, "tsan.supp"))
    parser.add_argument("--log")
    args = parser.parse_args(argv[1:])
    try:
        display = gui_test.Display()
    except (gui_test.Failure, FileNotFoundError) as reason:
        print("SKIP tsan: no virtual display (%s)" % reason)
        return gui_test.SKIPPED
    runtime = tempfile.mkdtemp(prefix="wintrelor-tsan-")
    log_path = args.log or os.path.join(runtime, "tsan.log")
    # The program's own --date instead of libfaketime: nothing is preloaded ahead of the
    # sanitizer's runtime.
    env = dict(display.env, XDG_RUNTIME_DIR=runtime, HOME=runtime,
               PULSE_SERVER="unix:" + os.path.join(runtime, "no-pulse"),
               TSAN_OPTIONS="suppressions=%s:halt_on_error=0:second_deadlock_stack=1:print_suppressions=0"
                            % os.path.abspath(args.suppressions))
    log = open(log_path, "w")
    process = subprocess.Popen([os.path.abspath(args.program), "--date", "2026-12-24"], env=env,
                               stdout=log, stderr=log, start_new_session=True)
    status = None
    try:
        window = display.wait_for("the calendar window", lambda: display.windows("Wintrelor (von|by)"),
                                  timeout=SLOW)[0]
        # The calendar's helpers, on this process and window.
        calendar = gui_test.Calendar.attach(display, window)
        time.sleep(2)
        before = display.screenshot()
        for door in range(1, 25):
            calendar.click_door(door)
        display.wait_for("every door to open", lambda: all(
            calendar.number_gone(before, shot, door) for shot in [display.screenshot()] for door in range(1, 25)),
            timeout=SLOW)
        time.sleep(args.seconds)
        gui_test.check(process.poll() is None, "the program ended by itself (status %s)" % process.returncode)
        gui_test.send_close_request(display.name, window)
        status = process.wait(timeout=SLOW)
    except gui_test.Failure as failure:
        print("FAIL tsan: %s" % failure, file=sys.stderr)
    except subprocess.TimeoutExpired:
        print("FAIL tsan: the program did not end after its window was closed", file=sys.stderr)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, 9)
            process.wait()
        display.close()
        log.close()
    text = open(log_path, errors="replace").read()
    reports = [a or b for a, b in REPORT.findall(text)]
    if reports:
        sys.stderr.write(text)
    if args.log is None:
        subprocess.run(["rm", "-rf", runtime])
    print("exit status %s; ThreadSanitizer reports: %d" % (status, len(reports)))
    for report in reports:
        print("  " + report)
    return 0 if status == 0 and not reports else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
