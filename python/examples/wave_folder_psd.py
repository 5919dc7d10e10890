#!/usr/bin/env python3
"""PSDs of every WAVE file in a folder, one task per file, on a
dask.distributed cluster.

The plug-in runs one call at a time, so threads of one process would only
queue at the binding's lock: the cluster is made of worker processes with
one thread each, and every worker process loads its own copy of the
libraries. The workers read the files themselves, so on a cluster of
several machines the folder must be reachable under the same path on each.

    wave_folder_psd.py FOLDER [--workers N | --scheduler ADDRESS]
                       [--points 1024] [--window 1] [--out psds.npz]

Each PSD is of the file's first channel, at the file's own sample rate, in
half-overlapping segments of --points points with window --window (the
codes of sigplug.PSD). Prints the peak frequency of each file; --out saves
the file names, rates and spectra (files x points) with numpy.savez.

A file that cannot be read (a WAVE format the plug-in does not read, a
damaged file, one shorter than a segment) is named on standard error with
the reason, and the others go on; the exit status is then 1. A folder that
cannot be listed is one line on standard error and exit status 2.
"""

import argparse
import sys
from pathlib import Path

import numpy as np
import sigplug


def file_psd(path, points, window):
    """(sample rate, PSD of the first channel) of one WAVE file."""
    header = sigplug.ReadWavHdr(path)
    samples = sigplug.ReadWavDat(path, header)
    rate, frames = header[2], samples.shape[0]
    if frames < points:
        raise ValueError(f"{frames} frames, fewer than the {points} points of a segment")
    # Segments from the first frame to the last, a step of at most half a segment apart.
    segments = (2 * frames + points - 1) // points - 1
    return rate, sigplug.PSD(samples, rate, segments, points, window)


def file_psd_or_reason(path, points, window):
    """file_psd, or the text of why the file could not be read, so that one
    file does not end the job."""
    try:
        return file_psd(path, points, window)
    except sigplug.SigplugError as error:
        return f"{error.function}: {error}"
    except ValueError as error:
        return str(error)


def wave_files(folder):
    """The .wav files of the folder, in name order; OSError when it cannot
    be listed."""
    return sorted(p for p in Path(folder).iterdir() if p.suffix.lower() == ".wav")


def folder_psds(client, paths, points, window):
    """{file name: (rate, PSD)} of the files that could be read, in name
    order, {file name: reason} of those that could not, and the addresses of
    the workers that computed them."""
    futures = client.map(file_psd_or_reason, [str(p) for p in paths], points=points, window=window)
    results = client.gather(futures)
    workers = {address for holders in client.who_has(futures).values() for address in holders}
    psds, unread = {}, {}
    for path, result in zip(paths, results):
        (unread if isinstance(result, str) else psds)[path.name] = result
    return psds, unread, workers


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", type=Path)
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, default=2, help="worker processes of a local cluster (2)")
    where.add_argument("--scheduler", help="address of a running scheduler, such as tcp://host:8786")
    parser.add_argument("--points", type=int, default=1024, help="points per segment (1024)")
    parser.add_argument("--window", type=int, default=1, help="window code, 0 box to 6 flattop (1, Hanning)")
    parser.add_argument("--out", type=Path, help="file for the spectra (.npz)")
    args = parser.parse_args()
    try:
        paths = wave_files(args.folder)
    except OSError as error:
        print(f"{parser.prog}: cannot list the folder {args.folder}: {error.strerror}", file=sys.stderr)
        return 2

    from dask.distributed import Client, LocalCluster

    cluster = None if args.scheduler else LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                                       processes=True, dashboard_address=None)
    try:
        with Client(args.scheduler or cluster) as client:
            psds, unread, workers = folder_psds(client, paths, args.points, args.window)
    finally:
        if cluster is not None:
            cluster.close()

    for name, reason in unread.items():
        print(f"{parser.prog}: {name}: {reason}", file=sys.stderr)
    for name, (rate, psd) in psds.items():
        peak = np.argmax(psd[: args.points // 2 + 1]) * rate / args.points
        print(f"{name}: {rate:g} Hz, peak at {peak:g} Hz")
    print(f"{len(psds)} files on {len(workers)} worker processes")
    if args.out:
        np.savez(args.out, names=list(psds), rates=[rate for rate, _ in psds.values()],
                 psds=np.array([psd for _, psd in psds.values()]).reshape(len(psds), args.points))
    return 1 if unread else 0


if __name__ == "__main__":
    sys.exit(main())
