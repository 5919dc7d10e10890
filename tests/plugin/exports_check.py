"""The shared object exports what the Windows DLL exports: exactly the
functions that host/host_interface.h and host/testing_hooks.h mark
SIGPLUG_EXPORT (the entry point and the testing hooks).

exports_check.py NM LIBRARY SOURCE_ROOT"""

import re
import subprocess
import sys
from pathlib import Path

HEADERS = ("host/host_interface.h", "host/testing_hooks.h")


def declared(root):
    names = set()
    for header in HEADERS:
        names |= set(re.findall(r"^SIGPLUG_EXPORT [^;(]*?(\w+)\(", (Path(root) / header).read_text(), re.M))
    return names


def exported(nm, library):
    listing = subprocess.run([nm, "-D", "--defined-only", library], capture_output=True, text=True, check=True)
    return {line.split()[-1] for line in listing.stdout.splitlines() if line.strip()}


def main():
    nm, library, root = sys.argv[1:4]
    want, got = declared(root), exported(nm, library)
    if not want:
        sys.exit("no SIGPLUG_EXPORT declarations found")
    for name in sorted(got - want):
        print(f"{library} exports {name}, which no header declares SIGPLUG_EXPORT")
    for name in sorted(want - got):
        print(f"{library} does not export {name}")
    if got != want:
        sys.exit(1)
    print(f"{len(got)} exports, as declared: {', '.join(sorted(got))}")


main()
