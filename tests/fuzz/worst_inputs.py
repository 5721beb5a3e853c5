#!/usr/bin/env python3
"""Writes the costliest GIF inputs per byte we know of, and times gifinfo on each.

    worst_inputs.py GIFINFO WORKDIR

For each input: its size, gifinfo's wall time and peak resident memory (text mode and
--frames), and the time per input byte. Grows each kind at two sizes, so that time that
grows faster than the file shows.
"""
import os
import resource
import struct
import subprocess
import sys
import time
from pathlib import Path


def header(w, h, colors=True):
    s = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80 if colors else 0, 0, 0)
    return s + (bytes([0, 0, 0, 255, 255, 255]) if colors else b"")


def image(left, top, w, h, data=b"\x02\x02\x44\x01\x00"):
    return b"," + struct.pack("<HHHHB", left, top, w, h, 0) + data


def gce(disposal=1):
    return b"\x21\xf9\x04" + bytes([disposal << 2]) + b"\x01\x00\x00\x00"


def cases():
    for n in (50_000, 200_000):
        yield f"tiny-frames-{n}", header(1, 1) + image(0, 0, 1, 1) * n + b";"
    for n in (50_000, 200_000):
        yield f"comments-{n}", header(1, 1) + b"\x21\xfe\x01x\x00" * n + image(0, 0, 1, 1) + b";"
    for n in (50_000, 200_000):
        yield f"control-only-frames-{n}", header(1, 1) + (gce() + b"\x00") * n + b";"
    for n in (50_000, 200_000):
        # Frames placed ever further right: each widens the screen when freed.
        frames = b"".join(image(i % 60000, 0, 1, 1) for i in range(n))
        yield f"frames-past-screen-{n}", header(1, 1) + frames + b";"
    for n in (1_000, 4_000):
        # Every frame as large as the limit allows a few of, with 5 bytes of data each.
        yield f"big-frames-{n}", header(1024, 1024) + (gce(2) + image(0, 0, 1024, 1024)) * n + b";"
    # One frame just under the limit (256 MiB), its data cut short.
    yield "frame-under-limit", header(1, 1) + image(0, 0, 16383, 16383)
    yield "frame-over-limit", header(1, 1) + image(0, 0, 65535, 65535)
    yield "screen-over-limit-two-frames", header(65535, 65535) + gce(2) + image(0, 0, 1, 1) + gce(3) + image(5, 5, 1, 1) + b";"


def measure(cmd):
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.monotonic() - start
    err = proc.stderr.read().decode(errors="replace").strip().splitlines()
    return elapsed, usage.ru_maxrss / 1024, os.waitstatus_to_exitcode(status), (err[-1] if err else "")


def main():
    gifinfo, work = sys.argv[1], Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    print(f"{'input':34} {'bytes':>9} {'mode':6} {'s':>7} {'MiB':>7} {'us/byte':>8} rc")
    for name, data in cases():
        path = work / f"{name}.gif"
        path.write_bytes(data)
        for mode in ("text", "frames"):
            cmd = [gifinfo, str(path)] if mode == "text" else [gifinfo, "--frames", str(work / "out"), str(path)]
            (work / "out").mkdir(exist_ok=True)
            elapsed, rss, rc, err = measure(cmd)
            for f in (work / "out").glob("*.png"):
                f.unlink()
            print(f"{name:34} {len(data):9} {mode:6} {elapsed:7.3f} {rss:7.1f} {elapsed / len(data) * 1e6:8.3f} {rc} {err[:90]}",
                  flush=True)


if __name__ == "__main__":
    main()
