"""Checks a decimation of a long file against one of its tail: arguments
FULL_OUTPUT TAIL_OUTPUT FRAME_BYTES SHIFT, where the tail starts SHIFT kept
frames into the file. The second half of the tail's frames (past the start's
transient) must equal the full run's frames byte for byte."""
import os
import sys

full, tail, frame, shift = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
tail_frames = os.path.getsize(tail) // frame
start = tail_frames // 2
with open(full, "rb") as f, open(tail, "rb") as t:
    t.seek(start * frame)
    f.seek((shift + start) * frame)
    expected, got = t.read((tail_frames - start) * frame), f.read((tail_frames - start) * frame)
    f.seek(0, os.SEEK_END)
    end = f.tell()
if got != expected or len(got) == 0:
    sys.exit("the frames near the end differ")
print("%d frames ending %d bytes into the output agree" % (tail_frames - start, (shift + tail_frames) * frame))
