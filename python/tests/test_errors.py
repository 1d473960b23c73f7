"""Bad input raises exceptions that carry the program's own message text
(and the file and line the message names)."""

import pytest

from conftest import TYPES, batch, data_file


@pytest.mark.parametrize("base,line", [("LINE_NONODE.DAT", 9), ("LINE_TYPE.DAT", 10), ("MANY_FAULTS.DAT", 7)])
def test_data_with_errors_raise_the_programs_messages(sitcalc, base, line):
    path = data_file("base", base)
    _, err = batch(["--batch", path, "--types", TYPES])
    with pytest.raises(sitcalc.DataError) as caught:
        sitcalc.read(path, types=TYPES)
    e = caught.value
    assert isinstance(e, ValueError) and isinstance(e, sitcalc.Error)
    for text in str(e).splitlines():
        assert text.startswith("!! CHYBA: ") and text in err.splitlines()
    assert (e.file, e.line) == (path, line)
    assert any(m.severity == 3 for m in e.messages)


def test_a_missing_file_is_an_os_error(sitcalc, tmp_path):
    with pytest.raises(sitcalc.CannotReadError) as caught:
        sitcalc.read(tmp_path / "NONE.DAT")
    assert isinstance(caught.value, OSError)
    assert str(caught.value) == "cannot read %s" % (tmp_path / "NONE.DAT")
    with pytest.raises(sitcalc.CannotReadError):
        sitcalc.read(data_file("OKRUH110.DAT"), types=tmp_path / "NONE.TAB")
    with pytest.raises(sitcalc.CannotReadError):
        sitcalc.read_matpower(tmp_path / "none.m")


def test_a_malformed_matpower_case_names_its_line(sitcalc):
    with pytest.raises(sitcalc.DataError) as caught:
        sitcalc.read_matpower("bad.m", text="function mpc = bad\nmpc.bus = [1 2;\n")
    assert str(caught.value).startswith("bad.m:")


def test_a_structure_that_cannot_compute_is_an_outcome_not_an_exception(sitcalc):
    net = sitcalc.read(data_file("base", "REF_NO_SUPPLY.DAT"), types=TYPES)
    result = net.compute()
    assert not result
    assert (result.outcome, result.stage) == ("data_error", "check")
    assert "!! CHYBA: VZTAZNY UZEL NENI NAPAJECI R" in [m.text for m in result.messages]
    with pytest.raises(sitcalc.ArgumentError):
        net.outages()
    with pytest.raises(sitcalc.ArgumentError):
        net.diagnose()
    reference = [m for m in result.messages if m.text.startswith("!! CHYBA: VZTAZNY UZEL")]
    assert [(m.code, m.element != "") for m in reference] == [("reference_node", True)]


def test_messages_say_what_they_are_about_and_name_their_element(sitcalc):
    net = sitcalc.read(data_file("OKRUHQ.DAT"), types=TYPES)
    result = net.compute()
    assert result.outcome == "out_of_band"
    out_of_band = {m.element for m in result.messages if m.code == "node_out_of_band"}
    assert "DUBEN" in out_of_band and "" not in out_of_band


@pytest.mark.parametrize("call,text", [
    (lambda n: n.set_load("NIKDE", 1, 1), 'no node named "NIKDE"'),
    (lambda n: n.set_load("JMENO_DELSI", 1, 1), "1 to 9 characters"),
    (lambda n: n.switch("NIKDE", False), 'no line or transformer named "NIKDE"'),
    (lambda n: n.switch("VH1", 9), "the state is 0 to 3"),
    (lambda n: n.scale(11), "the factors are 0 to 10"),
    (lambda n: n.scale(1.1, area=12), "no area 12"),
    (lambda n: n.scale(u=2), "the voltage factor is 0.5 to 1.5"),
    (lambda n: n.outages(names=["NIKDE"]), 'no line or transformer named "NIKDE"'),
    (lambda n: n.outages(band=(110, 90)), "0 < LO < HI"),
    (lambda n: n.outages(jobs=0), "positive"),
    (lambda n: n.profile(text="step,p\n1,1\n", jobs=0), "positive"),
    (lambda n: n.to_matpower("end.m"), "MATLAB function name"),
])
def test_bad_arguments_say_what_is_wrong(sitcalc, call, text):
    net = sitcalc.read(data_file("OKRUH110.DAT"), types=TYPES)
    assert net.compute()
    with pytest.raises(sitcalc.ArgumentError, match=text.replace("(", r"\(")):
        call(net)
    assert net.change_log == []
