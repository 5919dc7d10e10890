"""Reads an SVG file with Python's XML parser, which refuses a file that is
not well-formed, fails on any coordinate that is not a finite number inside
the picture, and prints what the plot tests check, a line each:
  frame X Y WIDTH HEIGHT          the plotting area (the framing rect)
  path STROKE RUNS POINTS XMIN XMAX YMIN YMAX   one per line drawn
  markers FILL COUNT              one per series with markers
  text CONTENT                    every text element, in order
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"
WIDTH = 720
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == NS + "svg", root.tag


def coordinate(text, what):
    value = float(text)
    assert math.isfinite(value) and 0 <= value <= WIDTH, f"{what} = {text}"
    return value


for element in root.iter():
    for name in ("x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width", "height"):
        if element.get(name) is not None:
            coordinate(element.get(name), f"{element.tag} {name}")
for rect in root.iter(NS + "rect"):
    if rect.get("fill") == "none":
        print("frame", rect.get("x"), rect.get("y"), rect.get("width"), rect.get("height"))
for path in root.iter(NS + "path"):
    d = path.get("d")
    assert re.fullmatch(r"([ML]-?[0-9]+\.[0-9]+,-?[0-9]+\.[0-9]+)*", d), d[:200]
    runs = d.count("M")
    points = [(coordinate(x, "path x"), coordinate(y, "path y")) for x, y in re.findall(r"[ML]([^,]+),([^ML]+)", d)]
    xs = [p[0] for p in points] or [0]
    ys = [p[1] for p in points] or [0]
    print("path", path.get("stroke"), runs, len(points), min(xs), max(xs), min(ys), max(ys))
for group in root.iter(NS + "g"):
    circles = group.findall(NS + "circle")
    if circles:
        print("markers", group.get("fill"), len(circles))
for text in root.iter(NS + "text"):
    print("text", text.text or "")
