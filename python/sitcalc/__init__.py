"""sitcalc: load flow of 110 kV / 22 kV networks (Newton-Raphson).

    import sitcalc
    net = sitcalc.read("NET.DAT", types="VNTYPY.TAB")
    result = net.compute()
    print(result.outcome, result.iterations)
    print(net.nodes["u_pu"])

Tables (``net.nodes``, ``net.branches``, ``net.outages()``, ``net.profile()``)
hold the columns of nodes.csv, branches.csv, outages.csv and profile*.csv of
a batch run as NumPy arrays (``Table.to_pandas()`` with pandas installed,
``Table.to_records()`` a structured array). Errors are exceptions carrying
the program's message text: ``DataError``, ``CannotReadError``,
``CannotWriteError``, ``ArgumentError``, all of them ``sitcalc.Error``.
"""

import csv as _csv
import io as _io
import os as _os
from dataclasses import dataclass, field

import numpy as _np

from . import _sitcalc
from ._sitcalc import ArgumentError, CannotReadError, CannotWriteError, DataError, Error

__all__ = [
    "read", "read_matpower", "Network", "Table", "Profile", "ComputeResult", "Message", "Diagnosis",
    "Error", "DataError", "CannotReadError", "CannotWriteError", "ArgumentError",
]


class Table(dict):
    """Columns by name, in the order of the CSV file: text columns as arrays
    of str, figures as float64 (NaN where the file's field is empty),
    counts as int64."""

    @property
    def rows(self):
        return len(next(iter(self.values()))) if self else 0

    def to_pandas(self):
        import pandas
        return pandas.DataFrame(dict(self))

    def to_records(self):
        """The table as a NumPy structured array."""
        return _np.rec.fromarrays(list(self.values()), names=list(self.keys()))

    def row(self, key, column="name"):
        """The row whose column (by default name) is key, as a dict."""
        index = _np.flatnonzero(self[column] == key)
        if len(index) == 0:
            raise KeyError(key)
        return {name: values[index[0]] for name, values in self.items()}


def _table(columns):
    t = Table()
    for name, kind, values in columns:
        t[name] = _np.array(values, dtype=str) if kind == "text" else values
    return t


@dataclass
class Message:
    """A line the program showed, with its severity: 0 a plain line,
    1 " ? CHYBA", 2 " ! CHYBA" (records left out), 3 "!! CHYBA" (an error).
    A computation's message also names its stage ("check", "matrix",
    "ordering", "load_flow"), what it is about (code) and the element it
    names ("" for none); shown is false for a finding only noted."""
    severity: int
    text: str
    stage: str = ""
    code: str = ""
    element: str = ""
    shown: bool = True


def _messages(records):
    return [Message(**r) for r in records]


@dataclass
class ComputeResult:
    """How a computation ended: outcome "ok", "data_error", "not_converged",
    "out_of_band", "arithmetic_failure" or "stopped_by_user" (the words of
    the CSV files); the stage that ended it ("check", "matrix", "ordering",
    "load_flow"); the load flow's iterations; the node with the largest
    mismatch of the last iteration and its mismatches (per unit); the
    messages (the first 64; messages_left_out counts the rest) and the load
    flow's protocol lines."""
    outcome: str
    stage: str
    iterations: int
    worst_node: str
    worst_dp: float
    worst_dq: float
    messages: list = field(default_factory=list)
    messages_left_out: int = 0
    protocol: list = field(default_factory=list)

    def __bool__(self):
        return self.outcome == "ok"


@dataclass
class Diagnosis:
    """The diagnosis of a failed computation: its text as the program shows
    it, and the row of diagnosis.csv."""
    lines: list
    record: dict

    def __str__(self):
        return "\n".join(self.lines)


_DIAGNOSIS_TEXT = {"outcome", "worst_node", "weak_node", "weak_branch", "limit", "switching_supplies"}


def _diagnosis_record(text):
    header, row = list(_csv.reader(_io.StringIO(text)))[:2]
    record = {}
    for name, value in zip(header, row):
        if name in _DIAGNOSIS_TEXT:
            record[name] = value
        elif value == "":
            record[name] = None
        else:
            record[name] = int(value) if name == "iterations" else float(value)
    return record


@dataclass
class Profile:
    """A load profile run: profile.csv (steps, one row a step),
    profile_nodes.csv (nodes) and profile_branches.csv (branches) as
    Tables; step(label) gives the nodes and branches of one step."""
    steps: Table
    nodes: Table
    branches: Table

    def step(self, label):
        """{"nodes": Table, "branches": Table} of the step with that label."""
        out = {}
        for name, table in (("nodes", self.nodes), ("branches", self.branches)):
            rows = table["step"] == label
            out[name] = Table((column, values[rows]) for column, values in table.items())
        return out


class Network:
    """A network read into memory. Computations release the GIL: threads
    computing different networks run in parallel (one network is used by
    one thread at a time; a second waits)."""

    def __init__(self, engine):
        self._net = engine
        self.last_result = None

    @property
    def name(self):
        return self._net.name

    def __repr__(self):
        return "<sitcalc.Network %r: %d nodes, %d branches>" % (
            self._net.name, self._net.node_count, self._net.branch_count)

    def compute(self):
        """Check, admittance matrix, ordering and load flow, as a batch run
        computes them. Returns a ComputeResult (true when it converged)."""
        r = self._net.compute()
        self.last_result = ComputeResult(r["outcome"], r["stage"], r["iterations"], r["worst_node"],
                                         r["worst_dp"], r["worst_dq"], _messages(r["messages"]),
                                         r["messages_left_out"], r["protocol"])
        return self.last_result

    @property
    def computed(self):
        return self._net.computed

    @property
    def nodes(self):
        """nodes.csv as a Table: name, area, ujmen_kv, u_pu, u_kv, angle_deg,
        p_gen, q_gen, p_load, q_load, state."""
        return _table(self._net.node_columns())

    @property
    def branches(self):
        """branches.csv as a Table: name, kind, winding, from, to, p_from,
        q_from, i_from_a, p_to, q_to, i_to_a, losses, loading_pct."""
        return _table(self._net.branch_columns())

    # ---- corrections, as "DO" makes and logs them
    def set_load(self, node, p, q):
        """The load of a node (PODB, QODB in the network's unit)."""
        self._net.set_load(node, float(p), float(q))

    def switch(self, branch, on):
        """Switches a line or transformer: True fully on, False off, or an
        end-state code (0-3; three-winding 0-7) as "DO" -> "Z" takes it."""
        if isinstance(on, (bool, _np.bool_)):
            state = -1 if on else 0
        else:
            state = int(on)
        self._net.switch(branch, state)

    def scale(self, p=1.0, q=None, area=None, u=None):
        """Multiplies loads and deliveries by p and q (q defaults to p) in
        an area or in all (area None), as "DO" -> "P"; with u also the set
        voltages of the supply nodes, as "DO" -> "N"."""
        a = 0 if area is None else int(area)
        if p != 1.0 or q is not None or u is None:
            self._net.scale(float(p), None if q is None else float(q), a)
        if u is not None:
            self._net.scale_voltages(float(u), a)

    @property
    def change_log(self):
        """The log lines of the corrections, as the change log file holds them."""
        return self._net.change_log()

    @property
    def messages(self):
        return _messages(self._net.messages())

    # ---- screening, diagnosis, other tools
    def outages(self, jobs=None, band=(90, 110), names=None):
        """N-1 screening of the computed network, as --outages screens it:
        outages.csv as a Table (data order). names: the branches to take
        out (default every branch in service); band: the voltage band in
        percent of nominal; jobs: threads (default every core the process
        may use, as --jobs; the figures do not depend on it)."""
        if jobs is not None and int(jobs) < 1:
            raise ArgumentError("outages: jobs is a positive count")
        lo, hi = band
        listed = None if names is None else [names] if isinstance(names, str) else list(names)
        return _table(self._net.outage_columns(listed, float(lo), float(hi),
                                               0 if jobs is None else int(jobs)))

    def profile(self, steps=None, *, text=None, jobs=None):
        """Runs a load profile (a steps file as --profile takes it, or its
        text) through the computed network: each step scales loads,
        deliveries and supply voltages from the base case and computes.
        jobs: threads (default every core the process may use, as --jobs;
        the figures do not depend on it)."""
        if steps is None and text is None:
            raise ArgumentError("profile: a steps file or a text")
        if jobs is not None and int(jobs) < 1:
            raise ArgumentError("profile: jobs is a positive count")
        path = _os.fspath(steps) if steps is not None else "steps.csv"
        return Profile(*(_table(c) for c in self._net.profile(path, text, 0 if jobs is None else int(jobs))))

    def diagnose(self):
        """The diagnosis "ROZBOR NEUSPESNEHO VYPOCTU" of the last computation,
        which failed in the load flow."""
        lines, text = self._net.diagnose()
        return Diagnosis(lines, _diagnosis_record(text))

    def write_data(self, path):
        """Writes the network as it stands as a base-data file, as "DF" does."""
        self._net.write_data(_os.fspath(path))

    def save_variant(self, path):
        """Writes the network as it stands as a variant file, as "DB" does."""
        self._net.save_variant(_os.fspath(path))

    def to_matpower(self, path):
        """Writes the computed network as a MATPOWER case (named by the
        file's name) and returns its text."""
        name = _os.path.splitext(_os.path.basename(path))[0]
        text = self._net.to_matpower(name)
        with open(path, "w") as f:
            f.write(text)
        return text

    def to_dot(self, path=None):
        """The computed network as a Graphviz graph (written to path when given)."""
        text = self._net.to_dot()
        if path is not None:
            with open(path, "w") as f:
                f.write(text)
        return text


def read(path=None, types=None, *, text=None, types_text=None, name="NET.DAT"):
    """Reads a network: a base-data or variant file (path), or its text or
    bytes (text, shown in messages as name), with the type table types (a
    file; by default found as a batch run finds it: VNTYPY.TAB beside the
    file, else in the working directory) or types_text."""
    if path is None and text is None:
        raise ArgumentError("read: a path or a text")
    base = _os.fspath(path) if path is not None else name
    table = _os.fspath(types) if types is not None else ""
    if types is None and types_text is not None:
        table = "VNTYPY.TAB"
    return Network(_sitcalc.read(base, text, table, types_text))


def read_matpower(path, *, text=None):
    """Reads a MATPOWER case, converted as sitcalc --import-matpower converts it."""
    return Network(_sitcalc.read_matpower(_os.fspath(path), text))
