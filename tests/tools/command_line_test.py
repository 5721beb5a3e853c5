#!/usr/bin/env python3
"""gifinfo and make-assets behave as command-line tools: --help prints every option and
changes nothing, a wrong call is refused with exit status 2 and a message, one language
per run, and the files they write follow one naming scheme.

usage: command_line_test.py GIFINFO MAKE_ASSETS SAMPLE.gif README.md
"""
import os
import re
import resource
import subprocess
import sys
import tempfile

failures = []


def run(args, cwd, lang="C", address_space=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env["LANG"] = lang
    limit = None
    if address_space:
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    return subprocess.run(args, cwd=cwd, env=env, capture_output=True, text=True, timeout=60, preexec_fn=limit)


def expect(condition, what):
    if not condition:
        failures.append(what)


def main(gifinfo, make_assets, sample, readme):
    readme_text = open(readme, encoding="utf-8").read()
    with tempfile.TemporaryDirectory() as cwd:
        for tool in (gifinfo, make_assets):
            name = os.path.basename(tool)
            for lang, word in (("C", "Usage"), ("en_GB.UTF-8", "Usage"), ("de_DE.UTF-8", "Aufruf")):
                result = run([tool, "--help"], cwd, lang)
                expect(result.returncode == 0 and result.stdout.startswith(word + ": " + name),
                       "%s --help under %s: %d %r" % (name, lang, result.returncode, result.stdout[:40]))
            # Every option the help names is in the README, and the other way round for this tool.
            options = set(re.findall(r"--[a-z-]+", run([tool, "--help"], cwd).stdout))
            expect("--help" in options, "%s --help does not list --help" % name)
            for option in options - {"--help"}:
                expect(option in readme_text, "%s: %s is not in the README" % (name, option))
            # Refusals: a message naming the tool and the way to help, exit status 2, nothing written.
            for args in ([], ["--bogus"], ["--help-me"], ["a", "b", "c"], ["--frames"], ["--contact-sheet"]):
                for lang, hint in (("C", "Try '%s --help'" % name), ("de_DE.UTF-8", "Mehr mit '%s --help'" % name)):
                    result = run([tool, *args], cwd, lang)
                    expect(result.returncode == 2, "%s %s: exit %d, not 2" % (name, args, result.returncode))
                    expect(result.stderr.startswith(name + ": ") and hint in result.stderr,
                           "%s %s under %s said %r" % (name, args, lang, result.stderr))
            expect(os.listdir(cwd) == [], "%s left files behind: %s" % (name, os.listdir(cwd)))

        # gifinfo: one language per run, its own messages included; no limit with 0.
        missing = os.path.join(cwd, "missing.gif")
        result = run([gifinfo, missing], cwd, "en_US.UTF-8")
        expect(result.returncode == 2 and result.stderr == "gifinfo: cannot open %s\n" % missing,
               "gifinfo on a missing file (English): %r" % result.stderr)
        result = run([gifinfo, missing], cwd, "de_DE.UTF-8")
        expect(result.returncode == 2 and result.stderr == "gifinfo: kann nicht geöffnet werden: %s\n" % missing,
               "gifinfo on a missing file (German): %r" % result.stderr)
        english = run([gifinfo, "--max-memory", "0", sample], cwd).stdout
        german = run([gifinfo, sample], cwd, "de_DE.UTF-8").stdout
        expect(english.startswith("Logical screen: ") and "Frames: " in english, "English report: %r" % english[:80])
        expect(german.startswith("Logischer Bildschirm: ") and "Frame" not in german,
               "German report: %r" % german[:80])

        # The platform's own error, out of memory, in the run's language: a frame of 4 GiB
        # without the picture's limit, in a process allowed 1 GiB. (Not under AddressSanitizer,
        # which needs far more address space than that for itself.)
        huge = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gif", "fixtures", "huge-frame.gif")
        if b"__asan_init" not in open(gifinfo, "rb").read():
            for lang, text in (("en_US.UTF-8", "Error: out of memory\n"), ("de_DE.UTF-8", "Fehler: Zu wenig Arbeitsspeicher\n")):
                result = run([gifinfo, "--max-memory", "0", huge], cwd, lang, address_space=1 << 30)
                expect(result.returncode == 1 and result.stdout.endswith(text),
                       "gifinfo out of memory under %s: %d %r" % (lang, result.returncode, result.stdout[-60:]))

        # One naming scheme for the files gifinfo writes.
        out = os.path.join(cwd, "out")
        os.mkdir(out)
        result = run([gifinfo, "--indices", out, "--frames", out, sample], cwd)
        expect(result.returncode == 0, "gifinfo --indices --frames: %r" % result.stderr)
        names = sorted(os.listdir(out))
        expect(names and all(re.fullmatch(r"frame\d{3}\.(pgm|png)", n) for n in names), "written: %s" % names)
        expect({n[:-4] for n in names if n.endswith(".pgm")} <= {n[:-4] for n in names if n.endswith(".png")},
               "indices and frames are named differently: %s" % names)

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
