#!/usr/bin/env python3
"""Keeps the layers honest: each folder includes only from the folders below it, and its
CMake library links each library it includes from.

    platform/os    (the operating system's few calls, one implementation per system)
    platform/core  <-  platform/gdi  <-  platform/vcl  <-  codec  <-  gif  <-  render  <-  app
                   <-  ui/shared  (what every desktop binding shares)  <-  ui/qt  (the Qt binding)
                                                                        <-  ui/win32  (the Win32 binding)

Also: only ui/qt (and the Qt tests, the packaging tools and the Qt comparator) includes Qt,
and every file in ui/qt does, itself or through a header of ui/qt; the POSIX headers are
included only by files whose names say Posix, and Windows' headers only by ui/win32 and
files whose names say Win32.

Prints every fault and exits 1 if there is one.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
below_app = ["render", "gif", "codec", "platform/vcl", "platform/gdi", "platform/core", "platform/os"]
# What each folder may include, besides itself.
allowed = {
    "platform/os": [],
    "platform/core": [],
    "platform/gdi": ["platform/core"],
    "platform/vcl": ["platform/core", "platform/gdi"],
    "codec": ["platform/core"],
    "gif": ["codec", "platform/core", "platform/gdi", "platform/vcl"],
    "render": ["gif", "codec", "platform/core", "platform/gdi", "platform/vcl"],
    "app": below_app,
    "ui/shared": ["app"] + below_app,
    "ui/qt": ["ui/shared", "app"] + below_app,
    "ui/win32": ["ui/shared", "app"] + below_app,
}
# Each folder's library.
library = {
    "platform/os": "wl_os",
    "platform/core": "wl_platform",
    "platform/gdi": "wl_gdi",
    "platform/vcl": "wl_vcl",
    "codec": "wl_codec",
    "gif": "wl_gif",
    "render": "wl_render",
    "app": "wl_app",
    "ui/shared": "wl_ui_shared",
    "ui/qt": "wl_qt",
    "ui/win32": "wl_win32",
}
include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
qt_header = re.compile(r"Q[A-Za-z]|qt[a-z]*/")
posix_header = re.compile(r"(unistd\.h|sys/|fcntl\.h|pthread\.h)")
windows_header = re.compile(
    r"(windows|windowsx|mmsystem|shellapi|shlobj|knownfolders|ole2|oleacc|objbase|winreg|winbase)\.h$", re.I)
layer_of = lambda rel: next((f for f in sorted(allowed, key=len, reverse=True) if rel.startswith(f + "/")), None)
ui_folders = sorted(p.relative_to(root).as_posix() for p in (root / "ui").iterdir() if p.is_dir())

faults = [f"{folder}: no row in the layers" for folder in ui_folders if folder not in allowed]


def links_of(target):
    """The libraries a target links, from the CMakeLists.txt of its folder."""
    text = (root / layer_of(target + "/x") / "CMakeLists.txt").read_text(encoding="utf-8")
    found = set()
    for call in re.finditer(r"target_link_libraries\(\s*" + library[target] + r"\b([^)]*)\)", text):
        found.update(call.group(1).split())
    return found


sources = {}
for path in sorted(root.rglob("*")):
    if path.suffix not in (".h", ".cpp") or not path.is_file():
        continue
    rel = path.relative_to(root).as_posix()
    if rel.startswith(("build", ".git")):
        continue
    sources[rel] = include.findall(path.read_text(encoding="utf-8", errors="replace"))

declared = {folder: links_of(folder) for folder in allowed}
for rel, targets in sources.items():
    layer = layer_of(rel)
    for target in targets:
        if qt_header.match(target) and not rel.startswith(
            ("ui/qt/", "tests/gui/", "packaging/", "bench/QMovieCalendar.cpp")  # the comparator is a Qt program
        ):
            faults.append(f"{rel}: includes Qt ({target})")
        if posix_header.match(target) and "Posix" not in pathlib.Path(rel).name:
            faults.append(f"{rel}: includes a POSIX header ({target}) but its name does not say Posix")
        if windows_header.match(target) and "Win32" not in pathlib.Path(rel).name and not rel.startswith("ui/win32/"):
            faults.append(f"{rel}: includes a Windows header ({target}) but is neither in ui/win32 nor says Win32")
        if layer is None:
            continue
        dest = layer_of(target) or next((d for d in ("tests", "ui", "tools") if target.startswith(d + "/")), None)
        if dest is None or dest == layer:
            continue
        if dest not in allowed[layer]:
            faults.append(f"{rel}: {layer} must not include {target}")
        elif dest in library and library[dest] not in declared[layer]:
            faults.append(f"{rel}: includes {target}, but {library[layer]} does not link {library[dest]}")


def includes_qt(rel, seen=()):
    for target in sources.get(rel, []):
        if qt_header.match(target):
            return True
        if target.startswith("ui/qt/") and target not in seen and includes_qt(target, seen + (rel,)):
            return True
    return False


for rel in sources:
    if rel.startswith("ui/qt/") and not includes_qt(rel):
        faults.append(f"{rel}: in the Qt binding without including Qt (it belongs in ui/shared)")

for fault in faults:
    print(fault)
print(f"layers: {len(faults)} faults")
sys.exit(1 if faults else 0)
