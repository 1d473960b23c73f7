"""The corrections are the operations of "DO": logged as the change log
records them, and the corrected network computes as the batch run computes
it once saved."""

import numpy as np
import pytest

from conftest import TYPES, assert_table_is_csv, batch_csv, data_file


def test_corrections_log_their_lines_and_compute_as_the_saved_network(sitcalc, tmp_path):
    net = sitcalc.read(data_file("OKRUH110.DAT"), types=TYPES)
    assert net.compute()
    before = net.nodes
    node = before["name"][2]
    net.set_load(node, 12.5, 4.25)
    net.switch("VH1", False)
    net.scale(1.1, area=None)
    net.scale(u=1.02)
    log = net.change_log
    assert log[0] == " * OPRAVEN UZEL : %s" % node
    assert " VEDENI VH1. OPRAVENO ZAPOJENI" in log
    assert log[-2] == " * OPRAVENY VYKONY VE VSECH UZLECH.   KPZ,KQZ=  1.100  1.100"
    assert log[-1].startswith(" * OPRAVENA NAPETI")
    assert not net.computed
    assert net.compute()
    after = net.nodes
    assert after.row(node)["p_load"] == np.float32(12.5 * np.float32(1.1))
    assert not np.array_equal(after["u_pu"], before["u_pu"])
    assert np.isnan(net.branches.row("VH1")["p_from"])

    variant = tmp_path / "OPRAVY.VAR"
    net.save_variant(variant)
    status, _, files = batch_csv(str(variant), tmp_path / "csv", types=None)
    assert status == 0
    assert_table_is_csv(net.nodes, files["nodes.csv"])
    assert_table_is_csv(net.branches, files["branches.csv"])


def test_switching_back_on_computes_the_base_case_again(sitcalc):
    net = sitcalc.read(data_file("OKRUH110.DAT"), types=TYPES)
    assert net.compute()
    base = net.nodes["u_pu"]
    net.switch("VH1", False)
    assert net.compute()
    net.switch("VH1", np.bool_(True))  # as a mask of a table gives it
    assert net.compute()
    np.testing.assert_allclose(net.nodes["u_pu"], base, rtol=1e-9)
    assert net.change_log.count(" VEDENI VH1. OPRAVENO ZAPOJENI") == 2


def test_the_tables_convert_to_records_and_to_pandas(sitcalc):
    net = sitcalc.read(data_file("TROJVIN.DAT"), types=TYPES)
    assert net.compute()
    records = net.nodes.to_records()
    assert records.dtype.names == tuple(net.nodes)
    assert records["u_pu"].dtype == np.float64 and records["area"].dtype == np.int64
    pytest.importorskip("pandas")
    frame = net.branches.to_pandas()
    assert list(frame.columns) == list(net.branches)
    assert set(frame["kind"]) >= {"trafo3"}
