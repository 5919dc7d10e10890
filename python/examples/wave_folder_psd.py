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
"""

import argparse
from pathlib import Path

import numpy as np
import sigplug


def file_psd(path, points, window):
    """(sample rate, PSD of the first channel) of one WAVE file."""
    header = sigplug.ReadWavHdr(path)
    samples = sigplug.ReadWavDat(path, header)
    rate, frames = header[2], samples.shape[0]
    if frames < points:
        raise ValueError(f"{path}: {frames} frames, fewer than the {points} points of a segment")
    # Segments from the first frame to the last, a step of at most half a segment apart.
    segments = (2 * frames + points - 1) // points - 1
    return rate, sigplug.PSD(samples, rate, segments, points, window)


def folder_psds(client, folder, points, window):
    """{file name: (rate, PSD)} of the .wav files in folder, in name order,
    and the addresses of the workers that computed them."""
    paths = sorted(p for p in Path(folder).iterdir() if p.suffix.lower() == ".wav")
    futures = client.map(file_psd, [str(p) for p in paths], points=points, window=window)
    results = client.gather(futures)
    workers = {address for holders in client.who_has(futures).values() for address in holders}
    return dict(zip((p.name for p in paths), results)), workers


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

    from dask.distributed import Client, LocalCluster

    cluster = None if args.scheduler else LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                                       processes=True, dashboard_address=None)
    try:
        with Client(args.scheduler or cluster) as client:
            psds, workers = folder_psds(client, args.folder, args.points, args.window)
    finally:
        if cluster is not None:
            cluster.close()

    for name, (rate, psd) in psds.items():
        peak = np.argmax(psd[: args.points // 2 + 1]) * rate / args.points
        print(f"{name}: {rate:g} Hz, peak at {peak:g} Hz")
    print(f"{len(psds)} files on {len(workers)} worker processes")
    if args.out:
        np.savez(args.out, names=list(psds), rates=[rate for rate, _ in psds.values()],
                 psds=np.array([psd for _, psd in psds.values()]).reshape(len(psds), args.points))


if __name__ == "__main__":
    main()
