#!/usr/bin/env python3
"""Runs gifinfo (text and --frames) over mutated GIF files.

    mutate_gifinfo.py GIFINFO WORKDIR [--count N] [--seed S] [--timeout SEC] [--vmem MIB]

Seeds are every GIF of the repository and of ../shared/gif-corpus beside it. Each
mutated file is run twice, with a timeout and an address-space limit. A run passes when
it exits 0, or exits 1 or 2 with a message on its error output; a signal, a timeout or
any other exit is a finding, and its input is kept in WORKDIR/findings. The timeout
counts processor time (the machine is shared; a run that waits for the processor is
not hung), with a wall-clock limit of six times as much behind it. Prints the counts,
the largest resident memory and the slowest processor time per input byte.
"""
import argparse
import os
import random
import resource
import shutil
import signal
import struct
import sys
import tempfile
import time
from pathlib import Path

TOKENS = [b"\x21\xf9\x04", b"\x21\xfe", b"\x21\xff\x0bNETSCAPE2.0", b"\x21\x01\x0c", b"\x2c", b"\x3b",
          b"\x21", b"\x00", b"\xff\xff", b"\x03\x01\x00\x00\x00", b"\x21\x2a\x01x\x00", b"\x0c"]
INTERESTING = [0, 1, 2, 7, 8, 11, 12, 0x21, 0x2C, 0x3B, 0x40, 0x7F, 0x80, 0xFE, 0xFF]


def mutate(data: bytes, rng: random.Random, seeds) -> bytes:
    b = bytearray(data)
    for _ in range(rng.choice([1, 1, 2, 3, 5, 8])):
        op = rng.randrange(10)
        if not b:
            b += rng.choice(TOKENS)
            continue
        i = rng.randrange(len(b))
        if op == 0:
            b[i] ^= 1 << rng.randrange(8)
        elif op == 1:
            b[i] = rng.choice(INTERESTING)
        elif op == 2:
            del b[i:]  # cut short
        elif op == 3:
            n = rng.randrange(1, 64)
            b[i:i] = b[i:i + n] * rng.randrange(1, 50)  # repeat a piece
        elif op == 4:
            b[i:i] = rng.choice(TOKENS)
        elif op == 5:
            del b[i:i + rng.randrange(1, 16)]
        elif op == 6 and len(b) >= 10:
            # a 16-bit field: screen or frame size, offsets, delays
            j = rng.randrange(len(b) - 1)
            b[j:j + 2] = struct.pack("<H", rng.choice([0, 1, 255, 4096, 32768, 65535, rng.randrange(65536)]))
        elif op == 7:
            other = rng.choice(seeds)
            if other:
                k = rng.randrange(len(other))
                b[i:] = other[k:]  # splice
        elif op == 8:
            b[i] = rng.randrange(256)
        else:
            b[i:i] = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 8)))
    return bytes(b)


def run(cmd, timeout, vmem_bytes):
    def limits():
        resource.setrlimit(resource.RLIMIT_AS, (vmem_bytes, vmem_bytes))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        cpu = int(timeout + 0.999)
        resource.setrlimit(resource.RLIMIT_CPU, (cpu, cpu + 1))
    start = time.monotonic()
    err = tempfile.TemporaryFile()
    pid = os.fork()
    if pid == 0:
        limits()
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(err.fileno(), 2)
        try:
            os.execv(cmd[0], cmd)
        finally:
            os._exit(127)
    timed_out = False
    while True:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() - start > 6 * timeout:
            os.kill(pid, signal.SIGKILL)
            timed_out = True
            done, status, usage = os.wait4(pid, 0)
            break
        time.sleep(0.002)
    if not timed_out and os.WIFSIGNALED(status) and os.WTERMSIG(status) in (signal.SIGXCPU, signal.SIGKILL):
        timed_out = usage.ru_utime + usage.ru_stime >= int(timeout + 0.999)
    elapsed = usage.ru_utime + usage.ru_stime
    err.seek(0)
    message = err.read().decode(errors="replace")
    return status, timed_out, elapsed, usage.ru_maxrss, message


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("gifinfo")
    ap.add_argument("workdir")
    ap.add_argument("--count", type=int, default=20000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=10.0)
    ap.add_argument("--vmem", type=int, default=2048, help="address-space limit in MiB")
    args = ap.parse_args()

    repo = Path(__file__).resolve().parents[2]
    paths = [p for p in repo.rglob("*.gif") if "build" not in p.relative_to(repo).parts[0]]
    shared = repo.parent / "shared" / "gif-corpus"
    if shared.is_dir():
        paths += sorted(shared.glob("*.gif"))
    seeds = [p.read_bytes() for p in sorted(set(paths))]
    work = Path(args.workdir)
    findings = work / "findings"
    frames = work / "frames"
    findings.mkdir(parents=True, exist_ok=True)
    rng = random.Random(args.seed)
    vmem = args.vmem << 20
    counts = {"runs": 0, "exit0": 0, "exit1": 0, "exit2": 0, "crash": 0, "hang": 0, "silent": 0, "other": 0}
    worst_rss = (0, "")
    worst_rate = (0.0, "", 0, 0.0)
    slowest = (0.0, "", 0)
    current = work / "input.gif"
    for n in range(args.count):
        data = mutate(rng.choice(seeds), rng, seeds)
        current.write_bytes(data)
        for mode in ("text", "frames"):
            if mode == "frames":
                shutil.rmtree(frames, ignore_errors=True)
                frames.mkdir()
                cmd = [args.gifinfo, "--frames", str(frames), str(current)]
            else:
                cmd = [args.gifinfo, str(current)]
            status, timed_out, elapsed, rss_kb, message = run(cmd, args.timeout, vmem)
            counts["runs"] += 1
            kind = None
            if timed_out:
                kind = "hang"
            elif os.WIFSIGNALED(status):
                kind = "crash"
            else:
                rc = os.WEXITSTATUS(status)
                if rc in (0, 1, 2):
                    counts[f"exit{rc}"] += 1
                    if rc != 0 and not message.strip():
                        kind = "silent"
                else:
                    kind = "other"
            if kind:
                counts[kind] += 1
                name = findings / f"{kind}-{mode}-{n}.gif"
                name.write_bytes(data)
                print(f"{kind} ({mode}) {name}: {message.strip()[:200]}", flush=True)
            if rss_kb > worst_rss[0]:
                worst_rss = (rss_kb, f"{mode} #{n} ({len(data)} bytes)")
                (work / "largest-rss.gif").write_bytes(data)
            if elapsed > slowest[0]:
                slowest = (elapsed, f"{mode} #{n}", len(data))
                (work / "slowest.gif").write_bytes(data)
            rate = elapsed / max(len(data), 1)
            if rate > worst_rate[0]:
                worst_rate = (rate, f"{mode} #{n}", len(data), elapsed)
                (work / "slowest-per-byte.gif").write_bytes(data)
        if (n + 1) % 1000 == 0:
            print(f"{n + 1} inputs: {counts}", flush=True)
    print(f"inputs {args.count}, {counts}")
    print(f"largest resident memory: {worst_rss[0] / 1024:.1f} MiB ({worst_rss[1]})")
    print(f"slowest per input byte (processor time): {worst_rate[0] * 1e6:.1f} us/byte ({worst_rate[1]}, "
          f"{worst_rate[2]} bytes in {worst_rate[3]:.3f} s)")
    print(f"slowest run: {slowest[0]:.3f} s of processor time ({slowest[1]}, {slowest[2]} bytes)")
    bad = counts["crash"] + counts["hang"] + counts["silent"] + counts["other"]
    print(f"{counts['runs'] - bad} passed, {bad} failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
