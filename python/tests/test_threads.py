"""Threads compute networks at once (the GIL is released while the
engine computes): each gets what it gets alone."""

import threading

import numpy as np

from conftest import TYPES, data_file


def _alone(sitcalc, read):
    net = read()
    assert net.compute()
    return net.nodes["u_pu"], net.outages()["min_u_pu"]


def test_two_threads_compute_two_networks_at_once(sitcalc):
    readers = [lambda: sitcalc.read(data_file("large", "case1354pegase.DAT")),
               lambda: sitcalc.read(data_file("OKRUH110.DAT"), types=TYPES)]
    expected = [_alone(sitcalc, r) for r in readers]
    got = [[] for _ in readers]
    errors = []
    start = threading.Barrier(len(readers))

    def work(k):
        try:
            start.wait()
            for _ in range(3):
                got[k].append(_alone(sitcalc, readers[k]))
        except Exception as e:  # reported by the main thread
            errors.append(e)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(len(readers))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
    for k, runs in enumerate(got):
        assert len(runs) == 3
        for u, min_u in runs:
            np.testing.assert_array_equal(u, expected[k][0])
            np.testing.assert_array_equal(min_u, expected[k][1])


def test_one_network_used_by_two_threads_is_used_by_one_at_a_time(sitcalc):
    net = sitcalc.read(data_file("OKRUH110.DAT"), types=TYPES)
    assert net.compute()
    expected = net.nodes["u_pu"]
    errors = []

    def work():
        try:
            for _ in range(50):
                assert net.compute()
                np.testing.assert_array_equal(net.nodes["u_pu"], expected)
        except Exception as e:
            errors.append(e)

    threads = [threading.Thread(target=work) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == []
