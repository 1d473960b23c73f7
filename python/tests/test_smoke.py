import sitcalc
def test_import():
    assert sitcalc.read
