"""The module's tables hold what the batch run's CSV files hold, value for
value, on the reference networks, the examples and a large case."""

import csv
import glob
import io
import os

import numpy as np
import pytest

from conftest import EXAMPLES, TYPES, assert_table_is_csv, batch, batch_csv, data_file

REFERENCE = sorted(glob.glob(data_file("*.DAT"))) + [
    os.path.join(EXAMPLES, n) for n in ("MALA.DAT", "VN22.DAT", "VVN110.DAT")]


def _types_for(base):
    beside = os.path.join(os.path.dirname(base), "VNTYPY.TAB")
    return beside if os.path.exists(beside) else TYPES


@pytest.mark.parametrize("base", REFERENCE + [data_file("large", "case1354pegase.DAT")],
                         ids=os.path.basename)
def test_tables_equal_the_batch_files(sitcalc, base, tmp_path):
    large = "large" in base
    types = None if large else _types_for(base)
    status, _, files = batch_csv(base, tmp_path, "--outages", "all", types=types)
    net = sitcalc.read(base, types=types)
    result = net.compute()
    assert (status in (0, 3)) == bool(result)
    assert_table_is_csv(net.nodes, files["nodes.csv"])
    assert_table_is_csv(net.branches, files["branches.csv"])
    if result:
        for jobs in (None, 1, 3):
            assert_table_is_csv(net.outages(jobs=jobs, band=(90, 110)), files["outages.csv"])
    else:
        assert result.outcome == files["diagnosis.csv"].splitlines()[1].split(",")[0]
        record = net.diagnose().record
        header, row = files["diagnosis.csv"].splitlines()[:2]
        assert list(record) == header.split(",")
        assert [("" if v is None else "%.10g" % v if isinstance(v, float) else str(v))
                for v in record.values()] == row.split(",")


def test_a_band_and_named_outages_as_the_batch_run_takes_them(sitcalc, tmp_path):
    base = data_file("OKRUH110.DAT")
    status, _, files = batch_csv(base, tmp_path, "--outages", "VH1,VS1,VH1", "--band", "95:105")
    assert status == 0
    net = sitcalc.read(base, types=TYPES)
    assert net.compute()
    assert_table_is_csv(net.outages(band=(95, 105), names=["VH1", "VS1", "VH1"]), files["outages.csv"])


def test_a_network_read_from_its_text_computes_as_from_its_file(sitcalc):
    base = data_file("TROJVIN.DAT")
    with open(base, "rb") as f, open(TYPES, "rb") as t:
        from_text = sitcalc.read(text=f.read(), types_text=t.read())
    from_file = sitcalc.read(base, types=TYPES)
    assert from_text.compute() and from_file.compute()
    for a, b in ((from_text.nodes, from_file.nodes), (from_text.branches, from_file.branches)):
        for name in a:
            np.testing.assert_array_equal(a[name], b[name], err_msg=name)


def test_a_variant_file_and_its_bytes_read_as_the_batch_run_reads_them(sitcalc, tmp_path):
    variant = tmp_path / "NET.VAR"
    net = sitcalc.read(data_file("OKRUH110.DAT"), types=TYPES)
    net.save_variant(variant)
    status, _, files = batch_csv(str(variant), tmp_path / "csv", types=None)
    assert status == 0
    for again in (sitcalc.read(variant), sitcalc.read(text=variant.read_bytes(), name="NET.VAR")):
        assert again.compute()
        assert_table_is_csv(again.nodes, files["nodes.csv"])
        assert_table_is_csv(again.branches, files["branches.csv"])


def test_a_matpower_case_reads_as_its_import(sitcalc, tmp_path):
    case = data_file("large", "case118_simple.m")
    data = tmp_path / "case118.DAT"
    status, _ = batch(["--import-matpower", case, "--write-data", str(data)])
    assert status == 0
    status, _, files = batch_csv(str(data), tmp_path / "csv", types=None)
    assert status == 0
    for net in (sitcalc.read_matpower(case), sitcalc.read_matpower(case, text=open(case).read())):
        assert net.compute()
        assert_table_is_csv(net.nodes, files["nodes.csv"])
        assert_table_is_csv(net.branches, files["branches.csv"])


def test_the_exports_are_the_batch_runs(sitcalc, tmp_path):
    base = data_file("OKRUH110.DAT")
    status, _ = batch(
        ["--batch", base, "--types", TYPES, "--export-matpower", str(tmp_path / "okruh.m"),
         "--dot", str(tmp_path / "okruh.dot")])
    assert status == 0
    net = sitcalc.read(base, types=TYPES)
    assert net.compute()
    assert net.to_matpower(tmp_path / "mine.m").replace("mine", "okruh") == \
        (tmp_path / "okruh.m").read_text().replace("mine", "okruh")
    assert net.to_dot() == (tmp_path / "okruh.dot").read_text()


def _float32_fields_agree(table, text):
    """A profile file's numbers are the shortest text of each figure in
    single precision: each reads back as the table's figure rounded to it."""
    rows = list(csv.reader(io.StringIO(text)))
    assert list(table.keys()) == rows[0]
    assert table.rows == len(rows) - 1
    for k, name in enumerate(rows[0]):
        column = table[name]
        cells = [r[k] for r in rows[1:]]
        if column.dtype.kind == "f":
            expected = ["" if np.isnan(v) else np.float32(v) for v in column]
            assert [c if c == "" else np.float32(c) for c in cells] == expected, name
        else:
            assert [str(v) for v in column] == cells, name


def test_a_profile_holds_what_the_profile_files_hold(sitcalc, tmp_path):
    base = os.path.join(EXAMPLES, "VN22.DAT")
    steps = os.path.join(EXAMPLES, "VN22_DEN.csv")
    status, _, files = batch_csv(base, tmp_path, "--profile", steps, types=os.path.join(EXAMPLES, "VNTYPY.TAB"))
    assert status == 0
    net = sitcalc.read(base)
    assert net.compute()
    for run in (net.profile(steps), net.profile(text=open(steps).read())):
        _float32_fields_agree(run.steps, files["profile.csv"])
        _float32_fields_agree(run.nodes, files["profile_nodes.csv"])
        _float32_fields_agree(run.branches, files["profile_branches.csv"])
    noon = run.step("12:00")
    assert noon["nodes"].rows == net.nodes.rows and set(noon["nodes"]["step"]) == {"12:00"}


def test_a_profile_of_several_blocks_is_the_same_on_any_number_of_threads(sitcalc, tmp_path):
    # Three days of the example's hours: the steps go to the threads in
    # blocks, and the rows come back in step order.
    base = os.path.join(EXAMPLES, "VN22.DAT")
    with open(os.path.join(EXAMPLES, "VN22_DEN.csv")) as f:
        header, *hours = f.read().splitlines()
    steps = tmp_path / "days.csv"
    steps.write_text("\n".join([header] + ["d%d-%s" % (day, h) for day in range(3) for h in hours]) + "\n")
    out = tmp_path / "out"
    out.mkdir()
    status, _, files = batch_csv(base, out, "--profile", str(steps), "--jobs", "1",
                                 types=os.path.join(EXAMPLES, "VNTYPY.TAB"))
    assert status == 0 and files["profile.csv"].count("\n") == 1 + 3 * len(hours)
    net = sitcalc.read(base)
    assert net.compute()
    runs = [net.profile(steps, jobs=jobs) for jobs in (1, 3)]
    for run in runs:
        _float32_fields_agree(run.steps, files["profile.csv"])
        _float32_fields_agree(run.nodes, files["profile_nodes.csv"])
        _float32_fields_agree(run.branches, files["profile_branches.csv"])
    for one, three in ((runs[0].steps, runs[1].steps), (runs[0].nodes, runs[1].nodes),
                       (runs[0].branches, runs[1].branches)):
        for name in one.keys():
            assert np.array_equal(one[name], three[name],
                                  equal_nan=one[name].dtype.kind == "f"), name


def test_a_steps_file_with_a_fault_names_its_place(sitcalc, tmp_path):
    net = sitcalc.read(os.path.join(EXAMPLES, "VN22.DAT"))
    assert net.compute()
    with pytest.raises(sitcalc.DataError) as caught:
        net.profile("bad.csv", text="step,p\n00:00,x\n")
    assert str(caught.value).startswith("bad.csv")
