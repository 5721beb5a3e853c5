#!/usr/bin/env python3
"""A long run of the calendar with every door open, for a sanitizer build (not part
of CI): the program runs with libfaketime on 24 December on its own virtual display,
every door is opened by a click, and after the given time the window is closed the
way a window manager closes it. The program's reports go to a log; the summary says
what the sanitizers found, how the live graphics objects moved (WINTRELOR_GDI_STATS),
and how resident memory moved.

usage: long_run.py PROGRAM [--minutes M] [--log FILE]

For an AddressSanitizer build:
  cmake -S . -B build-asan-gui -G Ninja -DWINTRELOR_TESTS=OFF -DWINTRELOR_SANITIZE=address,undefined
  cmake --build build-asan-gui --target wintrelor
  bench/long_run.py build-asan-gui/bin/wintrelor --minutes 10
"""
import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "gui"))
import gui_test  # noqa: E402

GDI = re.compile(r"wintrelor: gdi (\w+): .*total (\d+)")
FINDINGS = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: ")


def resident_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return -1


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--log", default="long_run.log")
    args = parser.parse_args(argv[1:])
    display = gui_test.Display()
    env = dict(display.env, WINTRELOR_GDI_STATS="1", **gui_test.fake_date_env("2026-12-24 12:00:00"),
               PULSE_SERVER="unix:/nonexistent",
               # libfaketime is preloaded ahead of the sanitizer runtime; that is fine here.
               ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0",
               LSAN_OPTIONS="suppressions=%s:print_suppressions=1" % os.path.join(HERE, "lsan-desktop.supp"),
               UBSAN_OPTIONS="print_stacktrace=1")
    log = open(args.log, "w")
    process = subprocess.Popen([os.path.abspath(args.program)], env=env,
                               stdout=log, stderr=log, start_new_session=True)
    try:
        window = display.wait_for("the calendar window", lambda: display.windows("Wintrelor von"), timeout=120)[0]
        x, y, _, _ = display.geometry(window)
        time.sleep(2)
        for left, top, w, h in gui_test.LABELS:
            display.click(x + left + w // 2, y + top + h // 2)
        pid = process.pid
        print("all doors clicked; running %.1f minutes" % args.minutes, flush=True)
        rss = []
        deadline = time.monotonic() + 60 * args.minutes
        while time.monotonic() < deadline and process.poll() is None:
            rss.append(resident_kb(pid))
            time.sleep(min(60, max(0, deadline - time.monotonic())))
        if process.poll() is None:
            gui_test.send_close_request(display.name, window)
            asked = time.monotonic()
            # A sanitizer build ends slowly: the leak check runs after main.
            status = process.wait(timeout=300)
            took = time.monotonic() - asked
        else:
            status, took = process.returncode, float("nan")
    finally:
        if process.poll() is None:
            os.killpg(process.pid, 9)
            process.wait()
        display.close()
        log.close()
    text = open(args.log).read()
    gdi = [(kind, int(total)) for kind, total in GDI.findall(text)]
    live = [total for kind, total in gdi if kind == "live"]
    findings = [line for line in text.splitlines() if FINDINGS.search(line)]
    print("exit status %d, %.1f s after the close request" % (status, took))
    print("gdi objects: start %s; live reports %d, first %s, after the first minute min %s max %s; at exit %s"
          % ([t for k, t in gdi if k == "start"], len(live), live[:1], min(live[6:], default="-"),
             max(live[6:], default="-"), [t for k, t in gdi if k == "exit"]))
    print("resident memory, one sample a minute (MB): %s" % ", ".join("%.1f" % (kb / 1024) for kb in rss))
    print("sanitizer findings: %d" % len(findings))
    for line in findings[:20]:
        print("  " + line)
    return 0 if status == 0 and not findings else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
