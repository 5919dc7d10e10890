#!/usr/bin/env python3
"""The Windows builds under Wine, held against the Linux build and each other.

  wine_leg.py --linux build --windows build-win [--windows build-win64] [--runs build/program-runs]

For every Windows build (32-bit x86 or 64-bit x64, each in a Wine prefix of
its own kind):
  1. the DLL's interface: what it imports and exports, and its entry point;
  2. the floating-point environment check, the locale check in msvcrt's
     German locale, the elementary functions' bits against Linux's, and the
     check that every form of the transform the processor runs gives the
     plain form's bits, and those Linux's;
  3. the unload check: sigplug.dll loaded, called and freed 200 times with
     no growth in the C run time's heap or in the process's handles;
  4. every program run that the Linux suite recorded (SIGPLUG_RECORD_RUNS),
     on the same inputs, compared with what Linux printed and wrote;
  5. the table of calls in function_cases.py, through both systems' runners.
With two Windows builds every run of 4 and 5 is also compared between them,
byte for byte where the comparison with Linux looks at the bytes at all.
Runs go side by side on --jobs workers. Prints one line per difference and a
summary; exits 1 on any difference.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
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
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Files up to this size are compared by content; larger ones by digest.
CONTENT_LIMIT = 16 << 20

UNLOAD_CYCLES = 200

# The machine field of a PE header, and how Wine and binutils name it.
MACHINES = {0x14c: ("x86", "win32", "i686-w64-mingw32-objdump"),
            0x8664: ("x64", "win64", "x86_64-w64-mingw32-objdump")}


def pe_machine(path):
    with open(path, "rb") as f:
        header = f.read(4096)
    pe = int.from_bytes(header[0x3c:0x40], "little")
    if header[pe:pe + 4] != b"PE\0\0":
        raise SystemExit(f"{path} is not a Windows program")
    machine = int.from_bytes(header[pe + 4:pe + 6], "little")
    if machine not in MACHINES:
        raise SystemExit(f"{path}: unknown machine {machine:#x}")
    return MACHINES[machine]


class Wine:
    def __init__(self, windows_build):
        self.build = os.path.abspath(windows_build)
        self.machine, arch, self.objdump = pe_machine(os.path.join(self.build, "sigplug.dll"))
        self.env = dict(os.environ, WINEPREFIX=os.path.join(self.build, "wine-prefix"), WINEARCH=arch,
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("DISPLAY", None)
        self.capture = tempfile.mkdtemp(prefix=f"sigplug-wine-{self.machine}-")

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

    # What Wine's own launcher prints when it could not start a program at
    # all; under a heavily loaded machine that happens now and then, before
    # anything of ours has run, and a second start succeeds.
    LAUNCH_FAILED = b"Application could not be started"

    def run(self, arguments, cwd, stdin=None, timeout=900):
        for attempt in range(3):
            status, out, err = run_captured(["wine"] + arguments, cwd, self.env, self.capture, stdin, timeout)
            if not (status != 0 and out.startswith(self.LAUNCH_FAILED) and not err):
                break
            time.sleep(1 + attempt)
        return status, out, err


def run_captured(arguments, cwd, env, capture, stdin=None, timeout=900):
    """stdin: a file whose bytes the program reads, or None for none."""
    out_fd, out_path = tempfile.mkstemp(dir=capture)
    err_fd, err_path = tempfile.mkstemp(dir=capture)
    try:
        with os.fdopen(out_fd, "wb") as out, os.fdopen(err_fd, "wb") as err, \
                open(stdin or os.devnull, "rb") as given:
            try:
                status = subprocess.run(arguments, cwd=cwd, env=env, stdin=given, stdout=out,
                                        stderr=err, timeout=timeout).returncode
            except subprocess.TimeoutExpired:
                status = "timed out"
        with open(out_path, "rb") as out, open(err_path, "rb") as err:
            return status, out.read(), err.read()
    finally:
        os.unlink(out_path)
        os.unlink(err_path)


def large_files(folder):
    """The large files below folder as they are now: {path: (size, modification time)}."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            status = os.stat(os.path.join(root, name))
            if status.st_size > CONTENT_LIMIT:
                found[os.path.relpath(os.path.join(root, name), folder)] = (status.st_size, status.st_mtime_ns)
    return found


def snapshot(folder, untouched=None):
    """Every file below folder: its bytes, or its size and digest when large. A large file that is
    as it was in untouched (from large_files) is not read again: the run did not write it."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder)
            status = os.stat(path)
            if status.st_size <= CONTENT_LIMIT:
                with open(path, "rb") as f:
                    files[rel] = f.read()
            elif untouched and untouched.get(rel) == (status.st_size, status.st_mtime_ns):
                files[rel] = ("as given", status.st_size)
            else:
                digest = hashlib.sha256()
                with open(path, "rb") as f:
                    for block in iter(lambda: f.read(1 << 22), b""):
                        digest.update(block)
                files[rel] = ("digest", status.st_size, digest.hexdigest())
    return files


def compare_outcome(rules, linux, windows, reference="Linux"):
    """linux and windows: (status, out, err, {folder: snapshot}). The problems found."""
    if VERBOSE and rules and not compare_outcome({}, linux, windows):
        print(f"    (identical, although a rule allows differences: {rules.get('why', '')[:60]})")
    problems = []
    if linux[0] != windows[0]:
        problems.append(f"exit status {windows[0]} where {reference} has {linux[0]}")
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
                problems.append(f"{name}: written, where {reference} writes nothing")
            elif isinstance(expected[name], tuple) or isinstance(got[name], tuple):
                if expected[name] != got[name]:
                    problems.append(f"{name}: large file differs")
            else:
                problem = cmp.compare(cmp.file_rule(files, name), expected[name], got[name])
                if problem:
                    problems.append(f"{name}: {problem}")
    if reference == "Linux":
        return problems
    return [p.replace("Linux", reference) for p in problems]


def between_windows(rules):
    """The rules between two Windows builds: the same bytes, but for what is not compared with Linux."""
    cross = {stream: cmp.SKIP for stream in ("stdout", "stderr") if rules.get(stream) == cmp.SKIP}
    skipped_files = {pattern: rule for pattern, rule in rules.get("files", {}).items() if rule == cmp.SKIP}
    if skipped_files:
        cross["files"] = skipped_files
    return cross


class Report:
    """Findings by pairing ("x86", "x64", "x86 and x64"), printed in the order of the checks."""

    def __init__(self):
        self.counts = {}
        self.skips = {}
        self.lines = []

    def _tally(self, pairing, what):
        counts = self.counts.setdefault(
            pairing, {"same": 0, "same but for a stated rule": 0, "different": 0, "skipped": 0})
        counts[what] += 1

    def add(self, pairing, label, rules, problems):
        if problems:
            self._tally(pairing, "different")
            self.lines.append(f"DIFFERENT  {label} [{pairing}]")
            self.lines.extend(f"    {p}" for p in problems)
        elif any(rule != cmp.EXACT for key, rule in rules.items() if key not in ("why", "files")) or rules.get(
                "files"):
            self._tally(pairing, "same but for a stated rule")
        else:
            self._tally(pairing, "same")

    def note(self, line):
        self.lines.append(line)

    def skip(self, pairing, reason):
        self._tally(pairing, "skipped")
        self.skips[(pairing, reason)] = self.skips.get((pairing, reason), 0) + 1

    def different(self):
        return sum(c["different"] for c in self.counts.values())


class Leg:
    """One or two Windows builds against the Linux build; each check gives its findings to the report."""

    def __init__(self, linux_build, wines, report):
        self.linux = os.path.abspath(linux_build)
        self.wines = wines
        self.report = report
        self.cases = function_cases.catalogue_cases(os.path.join(self.linux, "lib", "sigplug_catalogue.json")) + \
            function_cases.CASES

    def pairings(self, outcomes, rules, label):
        """outcomes: {machine or "linux": outcome}. Each Windows build against Linux, then against each other."""
        for wine in self.wines:
            if wine.machine in outcomes and "linux" in outcomes:
                self.report.add(wine.machine, label, rules,
                                compare_outcome(rules, outcomes["linux"], outcomes[wine.machine]))
        if len(self.wines) == 2 and all(w.machine in outcomes for w in self.wines):
            first, second = (w.machine for w in self.wines)
            cross = between_windows(rules)
            self.report.add(f"{first} and {second}", label, cross,
                            compare_outcome(cross, outcomes[first], outcomes[second], first))

    # ---- the recorded runs of the Linux suite

    def replay_recorded(self, runs, pool):
        """Runs that share a folder replay one after another; the rest side by side."""
        groups = []
        for name in sorted(os.listdir(runs)):
            folder = os.path.join(runs, name)
            with open(os.path.join(folder, "run.json")) as f:
                run = json.load(f)
            run["name"], run["folder"] = name, folder
            joined = [g for g in groups if any(set(r["dirs"]) & set(run["dirs"]) for r in g)]
            groups = [g for g in groups if all(g is not j for j in joined)] + [[r for g in joined for r in g] + [run]]
        return [pool.submit(self._replay_group, group) for group in groups]

    def _replay_group(self, group):
        return [self._replay(run) for run in sorted(group, key=lambda r: r["name"])]

    def _replay(self, run):
        """One recorded run on every Windows build: a function that reports it."""
        program = os.path.basename(run["arguments"][0])
        label = f"{run['test']} ({run['name']})"
        if program not in ("sigplug", "vorkel"):
            return lambda: None
        rules = replay_rules.rules_for(run["test"])
        if rules.get("skip") or any(ord(c) > 0x7e for a in run["arguments"] for c in a):
            reason = rules.get("skip") or "a command line of bytes outside ASCII: Wine passes text, not bytes"
            return lambda: [self.report.skip(w.machine, reason) for w in self.wines]
        dirs = run["dirs"]
        if any(os.path.exists(d) for d in dirs):
            return lambda: [self.report.add(w.machine, label, rules, ["a folder of the run exists already"])
                            for w in self.wines]
        folder = run["folder"]
        plugin_so = os.path.join(self.linux, "lib", "libsigplug.so")
        given = os.path.join(folder, "in")
        outcomes = {}
        for wine in self.wines:
            dll = os.path.join(wine.build, "sigplug.dll")
            command = [wine.program(program)] + [dll if a == plugin_so else a for a in run["arguments"][1:]]
            for k, d in enumerate(dirs):
                shutil.copytree(os.path.join(folder, "before", str(k)), d, symlinks=True)
            try:
                # Where the folder was the test's own, it is there again now.
                cwd = run["cwd"] if os.path.isdir(run["cwd"]) else None
                status, out, err = wine.run(command, cwd, stdin=given if os.path.exists(given) else None)
                outcomes[wine.machine] = (status, out, err, {d: snapshot(d) for d in dirs})
            finally:
                for d in dirs:
                    shutil.rmtree(d, ignore_errors=True)
        with open(os.path.join(folder, "out"), "rb") as f:
            linux_out = f.read()
        with open(os.path.join(folder, "err"), "rb") as f:
            linux_err = f.read()
        with open(os.path.join(folder, "status")) as f:
            linux_status = int(f.read())
        outcomes["linux"] = (linux_status, linux_out, linux_err,
                             {d: snapshot(os.path.join(folder, "after", str(k))) for k, d in enumerate(dirs)})
        return lambda: self.pairings(outcomes, rules, label)

    # ---- the table of calls

    def run_function_cases(self, pool):
        """Each case on each system in a folder of its own, side by side, the cases with large files
        first; one report function per case, in the table's order."""
        cases = self.cases
        runs = {}
        for index in sorted(range(len(cases)), key=lambda k: not cases[k].large):
            case = cases[index]
            systems = ([] if case.windows is not None else ["linux"]) + [
                w for w in self.wines if not case.only or w.machine in case.only]
            for system in systems:
                runs.setdefault(index, {})[system] = pool.submit(self._run_case, case, system)
        return [self._case_report(case, runs.get(index, {})) for index, case in enumerate(cases)]

    def _run_case(self, case, system):
        """(outcome, seconds) of the case on system: "linux" or a Wine."""
        started = time.monotonic()
        work = tempfile.mkdtemp(prefix="sigplug-case-")
        try:
            if case.setup:
                case.setup(work)
            given = large_files(work)
            arguments = [a for piece in case.sheet for a in ("-e", piece)]
            if system == "linux":
                runner = os.path.join(self.linux, "bin", "sigplug")
                status, out, err = run_captured([runner] + arguments, work, os.environ, self.wines[0].capture)
            else:
                status, out, err = system.run([system.program("sigplug")] + arguments, work)
            return (status, out, err, {".": snapshot(work, given)}), time.monotonic() - started
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def _case_report(self, case, runs):
        def report():
            outcomes = {}
            seconds = 0.0
            for system, future in runs.items():
                outcome, took = future.result()
                outcomes["linux" if system == "linux" else system.machine] = outcome
                seconds = max(seconds, took)
            if case.windows is not None and outcomes:
                # What Windows must give; the files are those the first build wrote.
                status, out, err = case.windows
                outcomes["linux"] = (status, out, err, next(iter(outcomes.values()))[3])
            label = case.name + (f" ({seconds:.0f} s)" if seconds >= 5 else "")
            if VERBOSE:
                print(label)
            for wine in self.wines:
                if case.only and wine.machine not in case.only:
                    self.report.skip(wine.machine, case.only_why)
            self.pairings(outcomes, case.rules, label)
        return report

    def check_every_function_called(self):
        runner = os.path.join(self.linux, "bin", "sigplug")
        listed = subprocess.run([runner, "--functions"], capture_output=True, text=True, check=True).stdout
        names = [line.split("(")[0] for line in listed.splitlines()]
        called = " ".join(piece for case in self.cases for piece in case.sheet)
        missing = [name for name in names if name + "(" not in called]
        for wine in self.wines:
            self.report.add(wine.machine, f"every one of the {len(names)} registered functions in the table", {},
                            [f"{name} is not called" for name in missing])

    # ---- each build on its own

    def check_interface(self, wine):
        """Imports only the host library and the system's, exports only the entry and the testing hooks,
        and the loader enters at the entry point."""
        dll = os.path.join(wine.build, "sigplug.dll")
        text = subprocess.run([wine.objdump, "-p", dll], capture_output=True, text=True, check=True).stdout
        imports = set(re.findall(r"^\tDLL Name: (\S+)", text, re.M))
        table = text.split("[Ordinal/Name Pointer] Table", 1)[-1].split("\n\n", 1)[0]
        exports = {name: int(k) for k, name in re.findall(r"^\t\[\s*(\d+)\] (\S+)", table, re.M)}
        addresses = {int(k): rva for k, rva in re.findall(r"^\t\[\s*(\d+)\] \+base\[\s*\d+\] ([0-9a-f]+) Export RVA",
                                                           text, re.M)}
        entry = re.search(r"^AddressOfEntryPoint\s+([0-9a-f]+)", text, re.M)
        declared = set()
        for header in ("host/host_interface.h", "host/testing_hooks.h"):
            with open(os.path.join(ROOT, header)) as f:
                declared |= set(re.findall(r"^SIGPLUG_EXPORT [^;(]*?(\w+)\(", f.read(), re.M))
        problems = []
        if imports != {"mcaduser.dll", "KERNEL32.dll", "msvcrt.dll"}:
            problems.append(f"imports {', '.join(sorted(imports))}")
        if set(exports) != declared:
            problems.append(f"exports {', '.join(sorted(exports))} where the headers declare "
                            f"{', '.join(sorted(declared))}")
        shared = os.path.join(self.linux, "lib", "libsigplug.so")
        listed = subprocess.run(["nm", "-D", "--defined-only", shared], capture_output=True, text=True,
                                check=True).stdout
        linux = {line.split()[-1] for line in listed.splitlines() if line.strip()}
        if set(exports) != linux:
            problems.append(f"exports {', '.join(sorted(exports))} where the Linux build's {shared} exports "
                            f"{', '.join(sorted(linux))}")
        if "libraryEntryPoint" not in exports or entry is None or \
                int(addresses.get(exports["libraryEntryPoint"], "-1"), 16) != int(entry.group(1), 16):
            problems.append("the loader's entry is not libraryEntryPoint")
        self.report.add(wine.machine, "sigplug.dll's imports, exports and entry point", {}, problems)

    def check_floating_point_environment(self, wine):
        work = tempfile.mkdtemp(prefix="sigplug-fpenv-")
        try:
            status, out, err = wine.run([wine.program("floating_point_environment_check"),
                                         os.path.join(wine.build, "sigplug.dll"), os.path.join(work, "check")], work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        problems = [] if status == 0 else [f"exit status {status}"] + (out + err).decode(errors="replace").splitlines()
        return lambda: self.report.add(wine.machine, "floating-point environment check", {}, problems)

    def check_library_locale(self, wine):
        work = tempfile.mkdtemp(prefix="sigplug-locale-")
        try:
            status, out, err = wine.run([wine.program("library_locale_check"), os.path.join(wine.build, "sigplug.dll"),
                                         os.path.join(work, "check"), "German"], work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        problems = [] if status == 0 else [f"exit status {status}"] + (out + err).decode(errors="replace").splitlines()
        return lambda: self.report.add(wine.machine, "numbers in the C locale's form under msvcrt's German locale", {},
                                       problems)

    def check_elementary_bits(self, wine):
        """The elementary functions' result bits, hashed per function, as on Linux."""
        work = tempfile.mkdtemp(prefix="sigplug-elementary-")
        try:
            _, linux, _ = run_captured([os.path.join(self.linux, "bin", "elementary_digest")], work, None, work)
            status, out, err = wine.run([wine.program("elementary_digest")], work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        expected, got = linux.decode().splitlines(), out.decode(errors="replace").replace("\r\n", "\n").splitlines()
        problems = [] if status == 0 else [f"exit status {status}"] + err.decode(errors="replace").splitlines()
        if len(got) != len(expected):
            problems.append(f"{len(got)} functions where Linux has {len(expected)}")
        problems += [f"{w} where Linux has {x}" for x, w in zip(expected, got) if x != w]
        return lambda: self.report.add(wine.machine, "elementary functions' bits, 200000 arguments each", {},
                                       problems)

    def check_fft_forms(self, wine):
        """Every form of the transform the processor runs gives the plain form's bits, and those are Linux's."""
        linux_status, linux, _ = run_captured([os.path.join(self.linux, "bin", "fft_forms_check"),
                                               os.path.join(self.linux, "lib", "libsigplug.so")], wine.build, None,
                                              wine.capture)
        status, out, err = wine.run([wine.program("fft_forms_check"), os.path.join(wine.build, "sigplug.dll")],
                                    wine.build)
        lines = out.decode(errors="replace").replace("\r\n", "\n").splitlines()
        problems = [] if status == 0 else [f"exit status {status}"] + lines + err.decode(errors="replace").splitlines()
        expected = linux.decode(errors="replace").splitlines()[-1:] if linux_status == 0 else ["(Linux failed)"]
        if status == 0 and lines[-1:] != expected:
            problems.append(f"{' '.join(lines[-1:])} where Linux has {' '.join(expected)}")

        def report():
            self.report.add(wine.machine, "every form of the transform against the plain one, and Linux's bits", {},
                            problems)
            if status == 0:
                self.report.note(f"transform forms [{wine.machine}]: " + " ".join(lines[:-1]))
        return report

    def check_unloading(self, wine):
        work = tempfile.mkdtemp(prefix="sigplug-unload-")
        try:
            status, out, err = wine.run([wine.program("unload_check"), os.path.join(wine.build, "sigplug.dll"), work,
                                         str(UNLOAD_CYCLES)], work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        lines = (out + err).decode(errors="replace").splitlines()
        problems = [] if status == 0 else [f"exit status {status}"] + lines

        def report():
            self.report.add(wine.machine, "unload check", {}, problems)
            if status == 0:
                self.report.note(f"unload check [{wine.machine}]: " + " ".join(lines))
        return report


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linux", required=True, help="the Linux build folder")
    parser.add_argument("--windows", required=True, action="append", help="a Windows build folder (at most two)")
    parser.add_argument("--runs", help="program runs recorded by the Linux suite")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1), help="runs side by side")
    parser.add_argument("--verbose", action="store_true", help="also show cases that needed no rule")
    options = parser.parse_args()
    global VERBOSE
    VERBOSE = options.verbose

    wines = [Wine(build) for build in options.windows]
    if len(wines) > 2 or len({w.machine for w in wines}) != len(wines):
        parser.error("give one Windows build of each machine, x86 and x64")
    report = Report()
    leg = Leg(options.linux, wines, report)
    started = time.monotonic()
    try:
        with concurrent.futures.ThreadPoolExecutor(len(wines)) as starting:
            list(starting.map(Wine.start, wines))
        for wine in wines:
            leg.check_interface(wine)
        with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
            # The longest first: the cases with large files, the unload checks, then the rest.
            cases = leg.run_function_cases(pool)
            checks = [pool.submit(check, wine) for wine in wines
                      for check in (leg.check_unloading, leg.check_floating_point_environment,
                                    leg.check_library_locale, leg.check_elementary_bits,
                                    leg.check_fft_forms)]
            recorded = leg.replay_recorded(options.runs, pool) if options.runs else []
            for future in checks:
                future.result()()
            for future in recorded:
                for report_run in future.result():
                    report_run()
            leg.check_every_function_called()
            for report_case in cases:
                report_case()
    finally:
        for wine in wines:
            wine.stop()
    for line in report.lines:
        print(line)
    seconds = time.monotonic() - started
    for pairing, counts in report.counts.items():
        against = f"{pairing} against Linux" if " and " not in pairing else pairing
        print(f"Wine {against}: " + ", ".join(f"{n} {what}" for what, n in counts.items()))
    for (pairing, reason), n in sorted(report.skips.items()):
        print(f"    skipped {n} [{pairing}]: {reason}")
    print(f"Wine: {len(wines)} Windows build{'s' if len(wines) > 1 else ''} in {seconds:.0f} s")
    return 1 if report.different() else 0


if __name__ == "__main__":
    sys.exit(main())
