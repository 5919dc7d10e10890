"""Repeated and concurrent calls: nothing grows, nothing mixes."""

import gc
import os
import threading

import numpy as np
import pytest
import sigplug
from conftest import live_arrays

PAGE = os.sysconf("SC_PAGE_SIZE")


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * PAGE


def window_error():
    try:
        sigplug.Window(7, 8)
    except sigplug.SigplugValueError:
        pass


def psd_error():
    try:
        sigplug.PSD(X, 1, 1, 64, 9)
    except sigplug.SigplugValueError:
        pass


X = np.random.default_rng(7).standard_normal(4096)

# Each call moves tens of kilobytes, so 10^4 leaked results would be
# hundreds of megabytes.
CALLS = {
    "Window": lambda: sigplug.Window(1, 4096),
    "Window error": window_error,
    "PSD": lambda: sigplug.PSD(X, 1, 4, 1024, 1),
    "PSD error": psd_error,
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_ten_thousand_calls_do_not_grow_the_process(call):
    for _ in range(200):
        call()
    arrays = live_arrays()
    start = resident_bytes()
    for _ in range(10_000):
        call()
    assert live_arrays() == arrays
    assert resident_bytes() - start < 32 * 2**20


def concurrent_calls():
    calls = [(sigplug.Window, (w, n)) for w in range(7) for n in (1, 16, 1023)]
    calls.append((sigplug.Window, (7, 8)))
    # The transform keeps module-level working state: overlapping calls
    # would corrupt each other's spectra.
    calls += [(sigplug.PSD, (X[k:], 1, d, n, w)) for k, d, n, w in [(0, 4, 1024, 1), (5, 3, 1000, 2), (9, 1, 4000, 4)]]
    return calls


def outcome(function, args):
    try:
        return function(*args)
    except sigplug.SigplugError as error:
        return (type(error), error.code)


def test_eight_threads_at_once_give_the_sequential_results():
    calls = concurrent_calls()
    expected = [outcome(f, a) for f, a in calls]
    arrays = live_arrays()
    start = threading.Barrier(8)
    results = [None] * 8
    failures = []

    def work(index):
        try:
            start.wait()
            mine = []
            for round_ in range(20):
                # Every thread runs the calls in its own order.
                order = list(range(len(calls)))
                np.random.default_rng(index * 100 + round_).shuffle(order)
                got = {k: outcome(*calls[k]) for k in order}
                mine.append([got[k] for k in range(len(calls))])
            results[index] = mine
        except BaseException as error:  # reported by the main thread
            failures.append(error)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not failures
    for per_thread in results:
        for got in per_thread:
            for g, e in zip(got, expected):
                if isinstance(e, tuple):
                    assert g == e
                else:
                    np.testing.assert_array_equal(g, e)
    # Results keep their host storage until they go.
    del results, per_thread, got, g
    assert live_arrays() == arrays


def test_a_result_collected_while_its_thread_holds_the_plug_in_gives_its_storage_back():
    before = live_arrays()
    cycle = [sigplug.Window(1, 8)]
    cycle.append(cycle)
    del cycle
    with sigplug._functions.call_lock:
        gc.collect()
    assert live_arrays() == before


def test_a_call_waits_while_another_holds_the_plug_in():
    done = threading.Event()
    worker = threading.Thread(target=lambda: (sigplug.Window(1, 8), done.set()))
    with sigplug._functions.call_lock:
        worker.start()
        assert not done.wait(0.2)
    worker.join(10)
    assert done.is_set()
