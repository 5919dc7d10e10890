#!/usr/bin/env python3
"""The Windows build under Wine, held against the Linux build.

  wine_leg.py --linux build --windows build-win [--runs build/program-runs]

Runs, in one Wine server:
  1. the floating-point environment check of the Windows build, and its
     locale check in msvcrt's German locale;
  2. every program run that the Linux suite recorded (SIGPLUG_RECORD_RUNS),
     on the same inputs, compared with what Linux printed and wrote;
  3. the table of calls in function_cases.py, through both builds' runners.
Prints one line per difference and a summary; exits 1 on any difference.
"""

import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare as cmp  # noqa: E402
import function_cases  # noqa: E402
import replay_rules  # noqa: E402

VERBOSE = False

# Files up to this size are compared by content; larger ones by digest.
CONTENT_LIMIT = 16 << 20


class Wine:
    def __init__(self, windows_build):
        self.build = os.path.abspath(windows_build)
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.build, "wine-prefix"), WINEARCH="win32",
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("DISPLAY", None)
        self.capture = tempfile.mkdtemp(prefix="sigplug-wine-")

    def start(self):
        log = os.path.join(self.capture, "start")
        # A server that stays, and one run to warm it: a Wine program whose
        # output is a pipe that the server inherits runs slowly, so output
        # always goes to files.
        fresh = not os.path.isdir(self.env["WINEPREFIX"])
        os.makedirs(self.env["WINEPREFIX"], exist_ok=True)
        with open(log, "wb") as out:
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=out, stderr=out)
            subprocess.run(["wineserver", "-p"], env=self.env, stdout=out, stderr=out, check=True)
            if fresh:
                subprocess.run(["wineboot", "-i"], env=self.env, stdout=out, stderr=out, check=True)
        self.run([self.program("sigplug"), "--functions"], os.getcwd())

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.capture, ignore_errors=True)

    def program(self, name):
        return os.path.join(self.build, name + ".exe")

    def run(self, arguments, cwd, stdin=None, timeout=900):
        return run_captured(["wine"] + arguments, cwd, self.env, self.capture, stdin, timeout)


def run_captured(arguments, cwd, env, capture, stdin=None, timeout=900):
    """stdin: a file whose bytes the program reads, or None for none."""
    out_path, err_path = os.path.join(capture, "out"), os.path.join(capture, "err")
    with open(out_path, "wb") as out, open(err_path, "wb") as err, \
            open(stdin or os.devnull, "rb") as given:
        try:
            status = subprocess.run(arguments, cwd=cwd, env=env, stdin=given, stdout=out,
                                    stderr=err, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            status = "timed out"
    with open(out_path, "rb") as out, open(err_path, "rb") as err:
        return status, out.read(), err.read()


def snapshot(folder):
    """Every file below folder: its bytes, or its size and digest when large."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            if os.path.getsize(path) <= CONTENT_LIMIT:
                with open(path, "rb") as f:
                    files[rel] = f.read()
            else:
                digest = hashlib.sha256()
                with open(path, "rb") as f:
                    for block in iter(lambda: f.read(1 << 22), b""):
                        digest.update(block)
                files[rel] = ("digest", os.path.getsize(path), digest.hexdigest())
    return files


def compare_outcome(rules, linux, windows):
    """linux and windows: (status, out, err, {folder: snapshot}). The problems found."""
    if VERBOSE and rules and not compare_outcome({}, linux, windows):
        print(f"    (identical, although a rule allows differences: {rules.get('why', '')[:60]})")
    problems = []
    if linux[0] != windows[0]:
        problems.append(f"exit status {windows[0]} where Linux has {linux[0]}")
    for stream, index in (("stdout", 1), ("stderr", 2)):
        problem = cmp.compare(rules.get(stream, cmp.EXACT), linux[index], windows[index])
        if problem:
            problems.append(f"{stream}: {problem}")
    files = rules.get("files", {})
    for folder, expected in linux[3].items():
        got = windows[3].get(folder, {})
        for name in sorted(set(expected) | set(got)):
            if name not in got:
                problems.append(f"{name}: not written")
            elif name not in expected:
                problems.append(f"{name}: written, where Linux writes nothing")
            elif isinstance(expected[name], tuple) or isinstance(got[name], tuple):
                if expected[name] != got[name]:
                    problems.append(f"{name}: large file differs")
            else:
                problem = cmp.compare(cmp.file_rule(files, name), expected[name], got[name])
                if problem:
                    problems.append(f"{name}: {problem}")
    return problems


class Report:
    def __init__(self):
        self.counts = {"same": 0, "within tolerance": 0, "different": 0, "skipped": 0}
        self.skips = {}

    def add(self, label, rules, problems):
        if problems:
            self.counts["different"] += 1
            print(f"DIFFERENT  {label}")
            for p in problems:
                print(f"    {p}")
        elif any(rule != cmp.EXACT for key, rule in rules.items() if key not in ("why", "files")) or rules.get(
                "files"):
            self.counts["within tolerance"] += 1
        else:
            self.counts["same"] += 1

    def skip(self, reason):
        self.counts["skipped"] += 1
        self.skips[reason] = self.skips.get(reason, 0) + 1


def replay_recorded(wine, linux_build, runs, report):
    plugin_so = os.path.join(os.path.abspath(linux_build), "lib", "libsigplug.so")
    for name in sorted(os.listdir(runs)):
        folder = os.path.join(runs, name)
        with open(os.path.join(folder, "run.json")) as f:
            run = json.load(f)
        arguments = [a.encode("latin-1") for a in run["arguments"]]
        program = os.path.basename(arguments[0]).decode()
        if program not in ("sigplug", "vorkel"):
            continue
        rules = replay_rules.rules_for(run["test"])
        if rules.get("skip"):
            report.skip(rules["skip"])
            continue
        if any(b > 0x7e for a in arguments for b in a):
            report.skip("a command line of bytes outside ASCII: Wine passes text, not bytes")
            continue
        arguments = [wine.program(program)] + [
            plugin_so_to_dll(a.decode(), plugin_so, wine) for a in arguments[1:]]
        dirs = run["dirs"]
        if any(os.path.exists(d) for d in dirs):
            report.add(run["test"], rules, ["a folder of the run exists already"])
            continue
        for k, d in enumerate(dirs):
            shutil.copytree(os.path.join(folder, "before", str(k)), d, symlinks=True)
        try:
            given = os.path.join(folder, "in")
            status, out, err = wine.run(arguments, run["cwd"] if os.path.isdir(run["cwd"]) else None,
                                        stdin=given if os.path.exists(given) else None)
            windows = (status, out, err, {d: snapshot(d) for d in dirs})
        finally:
            for d in dirs:
                shutil.rmtree(d, ignore_errors=True)
        with open(os.path.join(folder, "out"), "rb") as f:
            linux_out = f.read()
        with open(os.path.join(folder, "err"), "rb") as f:
            linux_err = f.read()
        with open(os.path.join(folder, "status")) as f:
            linux_status = int(f.read())
        linux = (linux_status, linux_out, linux_err,
                 {d: snapshot(os.path.join(folder, "after", str(k))) for k, d in enumerate(dirs)})
        if VERBOSE and rules:
            print(f"{run['test']} ({name})")
        report.add(f"{run['test']} ({name})", rules, compare_outcome(rules, linux, windows))


def plugin_so_to_dll(argument, plugin_so, wine):
    return os.path.join(wine.build, "sigplug.dll") if argument == plugin_so else argument


def run_function_cases(wine, linux_build, report):
    runner = os.path.join(os.path.abspath(linux_build), "bin", "sigplug")
    work = tempfile.mkdtemp(prefix="sigplug-cases-")
    try:
        for case in function_cases.CASES:
            started = time.monotonic()
            outcomes = {}
            for system in ("linux", "windows"):
                if system == "linux" and case.windows is not None:
                    continue
                shutil.rmtree(work)
                os.mkdir(work)
                if case.setup:
                    case.setup(work)
                arguments = [a for piece in case.sheet for a in ("-e", piece)]
                if system == "linux":
                    status, out, err = run_captured([runner] + arguments, work, os.environ, wine.capture)
                else:
                    status, out, err = wine.run([wine.program("sigplug")] + arguments, work)
                outcomes[system] = (status, out, err, {work: snapshot(work)})
            if case.windows is not None:
                status, out, err = case.windows
                outcomes["linux"] = (status, out, err, outcomes["windows"][3])
            seconds = time.monotonic() - started
            label = case.name + (f" ({seconds:.0f} s)" if seconds >= 5 else "")
            if VERBOSE:
                print(label)
            report.add(label, case.rules, compare_outcome(case.rules, outcomes["linux"], outcomes["windows"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_every_function_called(linux_build, report):
    runner = os.path.join(os.path.abspath(linux_build), "bin", "sigplug")
    listed = subprocess.run([runner, "--functions"], capture_output=True, text=True, check=True).stdout
    names = [line.split("(")[0] for line in listed.splitlines()]
    called = " ".join(piece for case in function_cases.CASES for piece in case.sheet)
    missing = [name for name in names if name + "(" not in called]
    report.add(f"every one of the {len(names)} registered functions in the table", {},
               [f"{name} is not called" for name in missing])


def check_floating_point_environment(wine, report):
    work = tempfile.mkdtemp(prefix="sigplug-fpenv-")
    try:
        status, out, err = wine.run([wine.program("floating_point_environment_check"),
                                     os.path.join(wine.build, "sigplug.dll"), os.path.join(work, "check")], work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    problems = [] if status == 0 else [f"exit status {status}"] + (out + err).decode(errors="replace").splitlines()
    report.add("floating-point environment check", {}, problems)


def check_library_locale(wine, report):
    work = tempfile.mkdtemp(prefix="sigplug-locale-")
    try:
        status, out, err = wine.run([wine.program("library_locale_check"), os.path.join(wine.build, "sigplug.dll"),
                                     os.path.join(work, "check"), "German"], work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    problems = [] if status == 0 else [f"exit status {status}"] + (out + err).decode(errors="replace").splitlines()
    report.add("numbers in the C locale's form under msvcrt's German locale", {}, problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linux", required=True, help="the Linux build folder")
    parser.add_argument("--windows", required=True, help="the Windows build folder")
    parser.add_argument("--runs", help="program runs recorded by the Linux suite")
    parser.add_argument("--verbose", action="store_true", help="also show cases that needed no rule")
    options = parser.parse_args()
    global VERBOSE
    VERBOSE = options.verbose

    wine = Wine(options.windows)
    report = Report()
    started = time.monotonic()
    wine.start()
    try:
        check_floating_point_environment(wine, report)
        check_library_locale(wine, report)
        if options.runs:
            replay_recorded(wine, options.linux, options.runs, report)
        check_every_function_called(options.linux, report)
        run_function_cases(wine, options.linux, report)
    finally:
        wine.stop()
    print("Wine: " + ", ".join(f"{n} {what}" for what, n in report.counts.items()) +
          f" in {time.monotonic() - started:.0f} s")
    for reason, n in sorted(report.skips.items()):
        print(f"    skipped {n}: {reason}")
    return 1 if report.counts["different"] else 0


if __name__ == "__main__":
    sys.exit(main())
