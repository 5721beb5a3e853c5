#!/usr/bin/env python3
"""Installs the build into a scratch prefix and checks what a desktop needs: the
program in bin/, its desktop entry and its 32 x 32 icon under share/.

usage: install_test.py CMAKE BUILD_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile


def main(cmake, build_dir):
    prefix = tempfile.mkdtemp(prefix="wintrelor-install-")
    try:
        subprocess.run([cmake, "--install", build_dir, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        program = os.path.join(prefix, "bin", "wintrelor")
        entry = os.path.join(prefix, "share", "applications", "wintrelor.desktop")
        icon = os.path.join(prefix, "share", "icons", "hicolor", "32x32", "apps", "wintrelor.png")
        problems = [path + " missing" for path in (program, entry, icon) if not os.path.isfile(path)]
        if problems:
            return fail(problems)
        if not os.access(program, os.X_OK):
            problems.append("bin/wintrelor is not executable")
        with open(icon, "rb") as png:
            head = png.read(24)
        if head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (32, 32):
            problems.append("the icon is not a 32 x 32 PNG")
        with open(entry, encoding="utf-8") as desktop:
            keys = dict(line.rstrip("\n").split("=", 1) for line in desktop if "=" in line)
        # The entry must name what was installed: the program on the PATH, the icon by theme name.
        for key, value in (("Type", "Application"), ("Exec", "wintrelor"), ("Icon", "wintrelor")):
            if keys.get(key) != value:
                problems.append("%s is %r, not %r" % (key, keys.get(key), value))
        if shutil.which("desktop-file-validate"):
            result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
            if result.returncode != 0 or result.stdout.strip():
                problems.append("desktop-file-validate: " + (result.stdout + result.stderr).strip())
        return fail(problems) if problems else 0
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def fail(problems):
    for problem in problems:
        print("FAIL install: " + problem, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
