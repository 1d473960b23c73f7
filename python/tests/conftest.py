"""What the tests of the Python module share: the batch program of the
same build, the test networks, and the comparison of a table with the CSV
file a batch run writes."""

import csv
import io
import math
import os
import subprocess

import numpy as np
import pytest

BIN_DIR = os.environ.get("SITCALC_BIN_DIR", "")
TESTDATA = os.environ.get("SITCALC_TESTDATA", "")
EXAMPLES = os.environ.get("SITCALC_EXAMPLES", "")
TYPES = os.path.join(TESTDATA, "VNTYPY.TAB")


def data_file(*parts):
    return os.path.join(TESTDATA, *parts)


def batch(args, cwd=None):
    """Runs sitcalc with args; returns (exit status, standard error)."""
    p = subprocess.run([os.path.join(BIN_DIR, "sitcalc")] + list(args), cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=False)
    return p.returncode, p.stderr


def batch_csv(base, out_dir, *extra, types=TYPES):
    """The CSV files of a batch run of base (with --csv out_dir and extra)."""
    args = ["--batch", base, "--csv", str(out_dir)] + list(extra)
    if types:
        args += ["--types", types]
    status, err = batch(args)
    files = {}
    for name in os.listdir(out_dir):
        with open(os.path.join(out_dir, name), newline="") as f:
            files[name] = f.read()
    return status, err, files


def field(value):
    """A value of a table as the CSV files write it: ten significant
    digits, nothing for NaN."""
    if isinstance(value, (float, np.floating)):
        return "" if math.isnan(value) else "%.10g" % value
    return str(value)


def assert_table_is_csv(table, text):
    rows = list(csv.reader(io.StringIO(text)))
    assert list(table.keys()) == rows[0]
    assert table.rows == len(rows) - 1
    columns = list(table.values())
    for i, row in enumerate(rows[1:]):
        got = [field(c[i]) for c in columns]
        assert got == row, "row %d" % (i + 1)


@pytest.fixture
def sitcalc():
    import sitcalc as module
    return module
