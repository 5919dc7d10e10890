"""How a Windows result is held against the Linux one.

A rule names how one stream or file compares:
  EXACT            byte for byte;
  TEXT             a text file of the C run time: Windows ends each line with
                   CR LF where Linux has LF, and is otherwise byte for byte;
  numbers(rel)     the same text with every number within rel of the largest
                   magnitude of its block (a display, or the whole file), so
                   that a value near zero is held to the scale of its result;
  text_numbers(rel)   both of the above;
  int16(tol)       little-endian 16-bit samples after a header of `skip` bytes,
                   each within tol;
  expect(bytes)    exactly the bytes given, where the systems must differ;
  replaced(map)    the Linux bytes with each key replaced by its value: a
                   message that the system words in its own way;
  SKIP             not compared (with a reason where the rule is given).
"""

import fnmatch
import math
import re

EXACT = ("exact",)
TEXT = ("text",)
SKIP = ("skip",)


def numbers(rel):
    return ("numbers", rel, False)


def text_numbers(rel):
    return ("numbers", rel, True)


def expect(data):
    return ("expect", data)


def replaced(mapping):
    return ("replaced", tuple(mapping.items()))


def int16(tol, skip=44):
    return ("int16", tol, skip)


NUMBER = re.compile(rb"[-+]?(?:inf|nan|(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)")


def _blocks(data):
    """Lines grouped into displays: a line with " = " or ending in " =" opens one."""
    blocks, current = [], []
    for line in data.split(b"\n"):
        if current and (b" = " in line or line.endswith(b" =")):
            blocks.append(current)
            current = []
        current.append(line)
    blocks.append(current)
    return blocks


def _tokens(lines):
    text = b"\n".join(lines)
    values = [m.group(0) for m in NUMBER.finditer(text)]
    return NUMBER.sub(b"#", text), values


def _as_float(token):
    return float(token.decode())


def compare_numbers(linux, windows, rel):
    """None when they agree, else a short description of the first difference."""
    lb, wb = _blocks(linux), _blocks(windows)
    if len(lb) != len(wb):
        return f"{len(wb)} displays where Linux has {len(lb)}"
    for a, b in zip(lb, wb):
        sa, va = _tokens(a)
        sb, vb = _tokens(b)
        if sa != sb or len(va) != len(vb):
            return f"text differs: {b[0][:80]!r} where Linux has {a[0][:80]!r}"
        finite = [abs(_as_float(v)) for v in va if math.isfinite(_as_float(v))]
        scale = max(finite, default=0.0)
        for x, y in zip(va, vb):
            fx, fy = _as_float(x), _as_float(y)
            if not (math.isfinite(fx) and math.isfinite(fy)):
                # C run times differ in whether they print the sign of a NaN.
                if x.lstrip(b"+-") != y.lstrip(b"+-") if b"nan" in x else x != y:
                    return f"{y.decode()} where Linux has {x.decode()}"
            elif abs(fx - fy) > rel * scale:
                return f"{y.decode()} where Linux has {x.decode()} (scale {scale:.3g}, allowed {rel:g})"
    return None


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
    if kind == "numbers":
        _, rel, crlf = rule
        if crlf:
            if windows.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n") != windows or (
                    linux.count(b"\n") != windows.count(b"\r\n")):
                return "line ends are not the platform's CR LF"
            windows = windows.replace(b"\r\n", b"\n")
        return compare_numbers(linux, windows, rel)
    if kind == "int16":
        _, tol, skip = rule
        if len(linux) != len(windows) or linux[:skip] != windows[:skip]:
            return _first_difference(linux, windows)
        for k in range(skip, len(linux) - 1, 2):
            a = int.from_bytes(linux[k:k + 2], "little", signed=True)
            b = int.from_bytes(windows[k:k + 2], "little", signed=True)
            if abs(a - b) > tol:
                return f"sample at byte {k}: {b} where Linux has {a}"
        return None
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
