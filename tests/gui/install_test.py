#!/usr/bin/env python3
"""Installs the build into a scratch prefix and checks what a desktop and a software centre
need: the programs in bin/, the sound module where the program looks for it, the desktop
entry, the metainfo and the icons under the desktop id, the manual pages; nothing built for
tests. Also checks that the committed icons are what make-assets draws, and that the build,
the metainfo and debian/changelog name the same version.

usage: install_test.py CMAKE BUILD_DIR SOURCE_DIR MAKE_ASSETS APP_ID VERSION SOUND_MODULE_DIR
(SOUND_MODULE_DIR: the sound module's folder relative to the program's, as compiled in)
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def png_image(path):
    """(width, height, colour type, raw rows) of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or interlace != 0:
        raise ValueError(path + " is not an 8-bit non-interlaced PNG")
    return width, height, colour, zlib.decompress(idat)


def inked_edge(path, size):
    """The first pixel (x, y) of an unfiltered RGBA icon that is not clear within the empty
    margin the icon themes ask for (one pixel, a twenty-fourth of the size from 48 up);
    None when the margin is clear."""
    _, _, _, raw = png_image(path)
    margin = max(1, size // 24)
    stride = 1 + 4 * size
    for y in range(size):
        if raw[y * stride] != 0:
            raise ValueError("row %d is filtered" % y)
        for x in range(size):
            inside = margin <= x < size - margin and margin <= y < size - margin
            if not inside and raw[y * stride + 1 + 4 * x + 3] != 0:
                return (x, y)
    return None


def copyright_license(source):
    """The licence debian/copyright gives the package's files ("Files: *")."""
    with open(os.path.join(source, "debian", "copyright"), encoding="utf-8") as f:
        paragraphs = f.read().split("\n\n")
    for paragraph in paragraphs:
        fields = dict(line.split(":", 1) for line in paragraph.splitlines() if ":" in line and not line[0].isspace())
        if fields.get("Files", "").strip() == "*":
            return fields.get("License", "").strip()
    return None


def check_install(prefix, args, problems):
    source, app_id, version, module_dir = args["source"], args["app_id"], args["version"], args["module_dir"]
    bindir = os.path.join(prefix, "bin")
    share = os.path.join(prefix, "share")
    entry = os.path.join(share, "applications", app_id + ".desktop")
    metainfo = os.path.join(share, "metainfo", app_id + ".metainfo.xml")
    module = os.path.normpath(os.path.join(bindir, module_dir, "libwintrelor_sound.so"))
    pages = [os.path.join(share, "man", "man1", page) for page in ("wintrelor.1", "gifinfo.1")]
    icons = {size: os.path.join(share, "icons", "hicolor", "%dx%d" % (size, size), "apps", app_id + ".png")
             for size in ICON_SIZES}
    wanted = [os.path.join(bindir, "wintrelor"), os.path.join(bindir, "gifinfo"), module, entry, metainfo]
    missing = [path for path in wanted + pages + list(icons.values()) if not os.path.isfile(path)]
    problems.extend(os.path.relpath(path, prefix) + " missing" for path in missing)
    if missing:
        return
    for program in ("wintrelor", "gifinfo"):
        if not os.access(os.path.join(bindir, program), os.X_OK):
            problems.append("bin/%s is not executable" % program)
    # Only the two programs, the module and the data files: nothing built for tests or benchmarks.
    for folder, _, names in os.walk(prefix):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.dirname(path) == bindir and name not in ("wintrelor", "gifinfo"):
                problems.append("bin/%s is installed" % name)
            if re.search(r"test|bench|fuzz|\.a$|\.h$", name):
                problems.append(os.path.relpath(path, prefix) + " is installed")

    with open(entry, encoding="utf-8") as desktop:
        keys = dict(line.rstrip("\n").split("=", 1) for line in desktop if "=" in line)
    # The entry must name what was installed: the program on the PATH, the icon by the desktop id.
    for key, value in (("Type", "Application"), ("Exec", "wintrelor"), ("Icon", app_id)):
        if keys.get(key) != value:
            problems.append("%s is %r, not %r" % (key, keys.get(key), value))
    if shutil.which("desktop-file-validate"):
        result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        if result.returncode != 0 or result.stdout.strip():
            problems.append("desktop-file-validate: " + (result.stdout + result.stderr).strip())

    component = ET.parse(metainfo).getroot()
    if component.findtext("id") != app_id:
        problems.append("the metainfo's id is %r, not %r" % (component.findtext("id"), app_id))
    if component.findtext("launchable") != app_id + ".desktop":
        problems.append("the metainfo launches %r, not the desktop entry" % component.findtext("launchable"))
    # One licence, as the package states it: the metainfo's and the About box's come from the
    # same build value.
    if component.findtext("project_license") != copyright_license(source):
        problems.append("the metainfo's licence %r is not debian/copyright's %r" %
                        (component.findtext("project_license"), copyright_license(source)))
    releases = [release.get("version") for release in component.iter("release")]
    if releases[:1] != [version]:
        problems.append("the metainfo's newest release is %r, not %s" % (releases[:1], version))
    if shutil.which("appstreamcli"):
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
                                capture_output=True, text=True)
        if result.returncode != 0:
            problems.append("appstreamcli validate: " + (result.stdout + result.stderr).strip())

    if shutil.which("man"):
        for page in pages:
            result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                                    env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
            if result.returncode != 0 or result.stderr.strip():
                problems.append("man %s: %s" % (os.path.basename(page), result.stderr.strip()))
            if version not in result.stdout:
                problems.append("man %s does not name version %s" % (os.path.basename(page), version))
            # Every option the program's --help lists is described.
            program = os.path.join(bindir, os.path.basename(page)[:-2])
            listed = subprocess.run([program, "--help"], capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"),
                                    timeout=30).stdout
            text = re.sub(r"\u2010|\u2212", "-", result.stdout)
            for option in sorted(set(re.findall(r"^\s+(--[a-z-]+)", listed, re.MULTILINE))):
                if option not in text:
                    problems.append("man %s does not describe %s" % (os.path.basename(page), option))
        # And every file the calendar writes or leaves.
        with open(pages[0], encoding="utf-8") as f:
            source_text = f.read().replace("\\-", "-")
        for name in ("wintrelor.conf", "wintrelor.conf.new", "wintrelor.conf.set-aside", "autostart/wintrelor.desktop",
                     ".socket", ".lock", "libwintrelor_sound.so"):
            if name not in source_text:
                problems.append("man wintrelor.1 does not name %s" % name)

    # Each size drawn for that size, and exactly as make-assets draws it.
    drawn = tempfile.mkdtemp(prefix="wintrelor-icons-")
    try:
        subprocess.run([args["make_assets"], "--icons", drawn], check=True)
        for size, icon in icons.items():
            name = "%dx%d.png" % (size, size)
            try:
                width, height, colour, _ = png_image(icon)
                if (width, height, colour) != (size, size, 6):
                    problems.append("the %d-pixel icon is a %d x %d PNG of colour type %d" %
                                    (size, width, height, colour))
                if png_image(os.path.join(drawn, name)) != png_image(os.path.join(source, "packaging", "icons", name)):
                    problems.append("packaging/icons/%s differs from what make-assets --icons draws" % name)
                inked = inked_edge(icon, size)
                if inked:
                    problems.append("the %d-pixel icon draws into its margin at %s" % (size, inked))
            except (ValueError, OSError, zlib.error) as e:
                problems.append("icon %s: %s" % (name, e))
    finally:
        shutil.rmtree(drawn, ignore_errors=True)


def check_changelog(source, version, problems):
    with open(os.path.join(source, "debian", "changelog"), encoding="utf-8") as changelog:
        first = changelog.readline()
    match = re.match(r"wintrelor \(([^)]+)-\d+\) ", first)
    if not match or match.group(1) != version:
        problems.append("debian/changelog begins %r, not version %s" % (first.strip(), version))


def main(cmake, build_dir, source, make_assets, app_id, version, module_dir):
    args = dict(source=source, make_assets=make_assets, app_id=app_id, version=version, module_dir=module_dir)
    problems = []
    check_changelog(source, version, problems)
    prefix = tempfile.mkdtemp(prefix="wintrelor-install-")
    try:
        subprocess.run([cmake, "--install", build_dir, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        check_install(prefix, args, problems)
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
    for problem in problems:
        print("FAIL install: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:8]))
