#!/usr/bin/env bash
# Decimate against what a Python user would run instead (numpy + scipy's
# zero-phase IIR decimate), on a 1 GiB two-channel file with D 2 (factor 3):
# whole process each, best of several interleaved runs, time ratio and peak
# memory, beside the I/O floor (reading the file and writing its bytes once).
# Then once: a file past 2 GiB decimates correctly.
#   bench/decimate.sh [ROUNDS]      (work files under $TMPDIR, removed after)
rounds=${1:-3}
source "$(dirname "$0")/prepare.sh" sigplug_runner sigplug

# Through the sheet runner. Sets cmd to the command.
decimate_command() { # FILE D C
  cmd=(build-bench/bin/sigplug -e "Decimate(\"$1\", $2, $3) =")
}
decimate() { # FILE D C: prints the frames kept
  decimate_command "$@"
  "${cmd[@]}" | sed 's/.* = //'
}

timed() { # LABEL COMMAND...: appends "LABEL seconds KiB" to $work/times
  local label=$1; shift
  /usr/bin/time -f "$label %e %M" -a -o "$work/times" "$@" >/dev/null
}

echo "making a 1 GiB two-channel signal ..."
$python bench/decimate_signal.py "$work/sig.raw" $((1 << 30)) 2
: >"$work/times"
for ((r = 1; r <= rounds; r++)); do
  timed floor dd if="$work/sig.raw" of="$work/copy.raw" bs=1M status=none
  rm -f "$work/copy.raw"
  decimate_command "$work/sig.raw" 2 2
  timed sigplug "${cmd[@]}"
  timed python $python bench/decimate_peer.py "$work/sig.raw" 2 2 "$work/peer.bin"
  rm -f "$work/peer.bin"
done
echo "Decimate of 1 GiB, 2 channels, D 2 (sigplug through the sheet runner); best of $rounds:"
$python - "$work/times" <<'PY'
import sys
best = {}
for line in open(sys.argv[1]):
    label, seconds, kib = line.split()
    t, m = best.get(label, (1e9, 0))
    best[label] = (min(t, float(seconds)), max(m, int(kib)))
(ts, ms), (tp, mp), (tf, mf) = best["sigplug"], best["python"], best["floor"]
print("  sigplug        %7.2f s  peak %8.1f MiB" % (ts, ms / 1024))
print("  numpy + scipy  %7.2f s  peak %8.1f MiB" % (tp, mp / 1024))
print("  I/O floor      %7.2f s  (dd: read the file, write its bytes once)" % tf)
print("  sigplug is %.1fx faster than the Python peer, %.2fx the I/O floor; memory %.0fx smaller"
      % (tp / ts, ts / tf, mp / ms))
PY
rm -f "$work/sig.raw" "$work/sigdec.bin"

# Past 2 GiB: 2.25 GiB and three bytes. The last frames must agree with a
# run over the file's last 64 MiB, which starts on a kept frame.
big=$(((9 << 28) + 3))
echo "making a $big-byte two-channel signal ..."
$python bench/decimate_signal.py "$work/big.raw" $big 2
kept=$(decimate "$work/big.raw" 2 2 | sed 's/.* = //')
frames=$((big / 4))
[ "$kept" -eq $((frames / 3)) ] || { echo "past 2 GiB: $kept frames kept, expected $((frames / 3))"; exit 1; }
[ "$(stat -c %s "$work/bigdec.bin")" -eq $((big / 3)) ] || { echo "past 2 GiB: wrong output length"; exit 1; }
shift_frames=$(((frames - (16 << 20)) / 3 * 3))
tail -c +$((shift_frames * 4 + 1)) "$work/big.raw" >"$work/tail.raw"
rm -f "$work/big.raw"
decimate "$work/tail.raw" 2 2 >/dev/null
echo -n "past 2 GiB: $kept frames kept, output $((big / 3)) bytes; "
$python bench/decimate_tail.py "$work/bigdec.bin" "$work/taildec.bin" 4 $((shift_frames / 3))
