"""Reads an SVG file with Python's XML parser, which refuses a file that is
not well-formed, and prints what the plot tests check, a line each:
  frame X Y WIDTH HEIGHT          the plotting area (the framing rect)
  path STROKE RUNS POINTS XMIN XMAX YMIN YMAX   one per line drawn
  text CONTENT                    every text element, in order
"""
import re
import sys
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == NS + "svg", root.tag
for rect in root.iter(NS + "rect"):
    if rect.get("fill") == "none":
        print("frame", rect.get("x"), rect.get("y"), rect.get("width"), rect.get("height"))
for path in root.iter(NS + "path"):
    d = path.get("d")
    runs = d.count("M")
    points = [tuple(map(float, p)) for p in re.findall(r"[ML](-?[0-9.]+),(-?[0-9.]+)", d)]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    print("path", path.get("stroke"), runs, len(points), min(xs), max(xs), min(ys), max(ys))
for text in root.iter(NS + "text"):
    print("text", text.text or "")
