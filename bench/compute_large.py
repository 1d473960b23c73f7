"""The Python module's compute() on a large case, as BM_ComputeLarge of
loadflow_bench measures ComputeNetwork on it: read once, then every stage
again and again. Prints nanoseconds per call (the best of five rounds)."""

import os
import sys
import time

import sitcalc

CASE = sys.argv[1] if len(sys.argv) > 1 else "case1354pegase"
TESTDATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testdata")

net = sitcalc.read(os.path.join(TESTDATA, "large", CASE + ".DAT"))
result = net.compute()
assert result, result.outcome
calls = max(1, int(0.5 / max(1e-6, (lambda t: (net.compute(), time.perf_counter() - t)[1])(time.perf_counter()))))
best = float("inf")
for _ in range(5):
    start = time.perf_counter()
    for _ in range(calls):
        net.compute()
    best = min(best, (time.perf_counter() - start) / calls)
print("python compute()/%-20s %12.0f ns   nr_iterations=%d  (%d calls a round)"
      % (CASE, best * 1e9, result.iterations, calls))
