#!/usr/bin/env python3
"""The painters' wake grid against its absence (not a test: it prints figures). The
calendar runs on 24 December on a virtual display with every door open, alternately
with its default grid (the display's frame period) and with WINTRELOR_WAKE_GRID_MS=0;
after the doors have opened, CPU time (utime + stime of /proc/PID/stat) and the
context switches of every thread (/proc/PID/task/*/status) are taken over a window of
seconds. Prints each run, then the medians.

usage: wake_grid_bench.py PROGRAM [PAIRS] [SECONDS]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gui"))
import gui_test  # noqa: E402

program = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
TICK = os.sysconf("SC_CLK_TCK")

def cpu(pid):
    f = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(f[11]) + int(f[12])) / TICK

def switches(pid):
    tot = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            v = n = 0
            for line in open("/proc/%d/task/%s/status" % (pid, tid)):
                if line.startswith("voluntary_ctxt_switches"): v = int(line.split()[1])
                if line.startswith("nonvoluntary_ctxt_switches"): n = int(line.split()[1])
            tot[tid] = (v, n)
        except FileNotFoundError:
            pass
    return tot

display = gui_test.Display()
runtime = tempfile.mkdtemp(prefix="grid-")
results = {"grid": [], "none": []}
try:
    for r in range(runs):
        for mode in (("grid", "none") if r % 2 == 0 else ("none", "grid")):
            env = dict(display.env, XDG_RUNTIME_DIR=runtime, HOME=runtime, PULSE_SERVER="unix:/nonexistent")
            if mode == "none": env["WINTRELOR_WAKE_GRID_MS"] = "0"
            p = subprocess.Popen([program, "--date", "2026-12-24"], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                w = display.wait_for("window", lambda: display.windows("Wintrelor (von|by)"), timeout=60)[0]
                cal = gui_test.Calendar.attach(display, w)
                time.sleep(1.5)
                before = display.screenshot()
                for d in range(1, 25): cal.click_door(d)
                shot = display.screenshot()
                display.wait_for("doors", lambda: all(cal.number_gone(before, s, d) for s in [display.screenshot()] for d in range(1, 25)), timeout=60)
                time.sleep(3)
                load0 = os.getloadavg()[0]
                c0, s0, t0 = cpu(p.pid), switches(p.pid), time.monotonic()
                time.sleep(seconds)
                c1, s1, t1 = cpu(p.pid), switches(p.pid), time.monotonic()
                wall = t1 - t0
                common = set(s0) & set(s1)
                vol = sum(s1[t][0] - s0[t][0] for t in common) / wall
                inv = sum(s1[t][1] - s0[t][1] for t in common) / wall
                main = str(p.pid)
                mainvol = (s1[main][0] - s0[main][0]) / wall
                res = dict(cpu=100 * (c1 - c0) / wall, vol=vol, inv=inv, mainvol=mainvol, load=load0, threads=len(common))
                results[mode].append(res)
                print(mode, json.dumps({k: round(v, 2) for k, v in res.items()}), flush=True)
            finally:
                os.killpg(p.pid, 15); p.wait(timeout=20)
finally:
    display.close()
for mode, rs in results.items():
    print(mode, "medians:", {k: round(statistics.median(x[k] for x in rs), 2) for k in rs[0]},
          "min/max cpu %.2f/%.2f" % (min(x["cpu"] for x in rs), max(x["cpu"] for x in rs)))
