"""How a Windows result is held against the Linux one.

A rule names how one stream or file compares:
  EXACT            byte for byte;
  TEXT             a text file of the C run time: Windows ends each line with
                   CR LF where Linux has LF, and is otherwise byte for byte;
  expect(bytes)    exactly the bytes given, where the systems must differ;
  replaced(map)    the Linux bytes with each key replaced by its value: a
                   message that the system words in its own way;
  SKIP             not compared (with a reason where the rule is given).
"""

import fnmatch

EXACT = ("exact",)
TEXT = ("text",)
SKIP = ("skip",)


def expect(data):
    return ("expect", data)


def replaced(mapping):
    return ("replaced", tuple(mapping.items()))


def compare(rule, linux, windows):
    kind = rule[0]
    if kind == "skip":
        return None
    if kind == "exact":
        return None if linux == windows else _first_difference(linux, windows)
    if kind == "text":
        return None if linux.replace(b"\n", b"\r\n") == windows else _first_difference(
            linux.replace(b"\n", b"\r\n"), windows)
    if kind == "expect":
        return None if windows == rule[1] else _first_difference(rule[1], windows)
    if kind == "replaced":
        for old, new in rule[1]:
            linux = linux.replace(old, new)
        return None if linux == windows else _first_difference(linux, windows)
    raise ValueError(f"unknown rule {rule!r}")


def _first_difference(linux, windows):
    n = next((k for k, (a, b) in enumerate(zip(linux, windows)) if a != b), min(len(linux), len(windows)))
    return (f"differs at byte {n} of {len(windows)} (Linux {len(linux)}): "
            f"{windows[max(0, n - 20):n + 20]!r} where Linux has {linux[max(0, n - 20):n + 20]!r}")


def file_rule(files, name, default=EXACT):
    for pattern, rule in files.items():
        if fnmatch.fnmatch(name, pattern):
            return rule
    return default
