#!/usr/bin/env python3
"""Keeps the layers honest: each folder includes only from the folders below it.

    platform/core  <-  platform/gdi  <-  platform/vcl  <-  codec  <-  gif  <-  render  <-  app
    ui/qt implements platform/vcl's desktop interface; only ui/qt includes Qt.

Prints every include that points the wrong way and exits 1 if there is one.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
# What each folder may include, besides itself.
allowed = {
    "platform/core": [],
    "platform/gdi": ["platform/core"],
    "platform/vcl": ["platform/core", "platform/gdi"],
    "codec": ["platform/core"],
    "gif": ["codec", "platform/core", "platform/gdi", "platform/vcl"],
    "render": ["gif", "codec", "platform/core", "platform/gdi", "platform/vcl"],
    "app": ["render", "gif", "codec", "platform/core", "platform/gdi", "platform/vcl"],
}
include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
layer_of = lambda rel: next((f for f in sorted(allowed, key=len, reverse=True) if rel.startswith(f + "/")), None)

faults = []
for path in sorted(root.rglob("*")):
    if path.suffix not in (".h", ".cpp") or not path.is_file():
        continue
    rel = path.relative_to(root).as_posix()
    if rel.startswith(("build", ".git")):
        continue
    text = path.read_text(encoding="utf-8", errors="replace")
    for target in include.findall(text):
        if re.match(r"Q[A-Za-z]|qt[a-z]*/", target) and not rel.startswith(
            ("ui/qt/", "tests/gui/", "packaging/", "bench/QMovieCalendar.cpp")  # the comparator is a Qt program
        ):
            faults.append(f"{rel}: includes Qt ({target})")
        layer = layer_of(rel)
        if layer is None:
            continue
        dest = layer_of(target) or next((d for d in ("tests", "ui", "tools") if target.startswith(d + "/")), None)
        if dest is not None and dest != layer and dest not in allowed[layer]:
            faults.append(f"{rel}: {layer} must not include {target}")

for fault in faults:
    print(fault)
print(f"layers: {len(faults)} wrong-way includes")
sys.exit(1 if faults else 0)
