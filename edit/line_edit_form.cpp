// The line form on the screen.

#include "edit/element_form.h"
#include "edit/line_edit.h"
#include "ui/screen.h"

namespace sitcalc::edit {

namespace {

// The ids tie each field built in Fields to its case in Changed. An id without a case, such as a
// node name or R, has its value written straight into the LineForm and only triggers the refresh.
enum LineField {
  kTypeName = 1, kItyp, kLength, kState, kMark1, kNode1, kR, kX, kB, kMark2, kNode2,
  kR0, kX0, kImax
};

struct LineScreen {
  ui::Screen& s;
  Network& net;
  LineForm& f;
  // The length field edits this copy, so f.DELKA changes only through SetLineLength.
  float length = 0;
  // Positions in kEndMarks: 1 is off, 2 is on.
  int16_t mark[2] = {2, 2};
  int row(int k) const { return kFormHeadingRow + 2 + 2 * k; }

  // Copies length and marks out of the form before handing out pointers to them, so this object
  // and f must outlive the fields. State position 3 is code 2, binary 10: the first end gets mark
  // 1, the second mark 2.
  std::vector<FormField> Fields() {
    length = f.DELKA;
    for (int e = 0; e < 2; ++e) mark[e] = f.end_on(e) ? 2 : 1;
    const bool own = f.ITYP == 0;
    return {
        NameAt(kTypeName, row(0), 9, &f.type_name, 'D'),
        IntAt(kItyp, row(0), 36, 3, &f.ITYP, 0, net.c.n_line_types, false),
        RealAt(kLength, row(0), 53, 7, 1, &length, 0.001f, 999.0f, false),
        OptionAt(kState, row(0), 71, 7, kLineStates, &f.state),
        OptionAt(kMark1, row(1), 0, 3, kEndMarks, &mark[0]),
        NameAt(kNode1, row(1), 9, &f.end_name[0], 'U'),
        RealAt(kR, row(1), 36, 8, 3, &f.R, 0, 100, true, own),
        RealAt(kX, row(1), 53, 8, 3, &f.X, 0, 10000, true, own),
        RealAt(kB, row(1), 71, 7, 1, &f.B, 0, 10000, true, own),
        OptionAt(kMark2, row(2), 0, 3, kEndMarks, &mark[1]),
        NameAt(kNode2, row(2), 9, &f.end_name[1], 'U'),
        RealAt(kR0, row(2), 36, 6, 3, &f.R0R1, 0, 10, true, own),
        RealAt(kX0, row(2), 53, 6, 3, &f.X0X1, 0, 10, true, own),
        IntAt(kImax, row(2), 71, 6, &f.IMAX, 0, 32000, true, own),
    };
  }

  void Draw() {
    s.WriteAt(row(0), 4, "JM.T=");
    s.WriteAt(row(0), 31, "ITYP=");
    s.WriteAt(row(0), 47, "DELKA=");
    s.WriteAt(row(0), 66, "STAV=");
    s.WriteAt(row(1), 4, "P.UZ=");
    s.WriteAt(row(1), 29, "R(OHM)=");
    s.WriteAt(row(1), 46, "X(OHM)=");
    s.WriteAt(row(1), 64, "B(MIS)=");
    s.WriteAt(row(2), 4, "K.UZ=");
    s.WriteAt(row(2), 30, "R0/R1=");
    s.WriteAt(row(2), 47, "X0/X1=");
    s.WriteAt(row(2), 63, "IMAX(A)=");
  }

  // The field has already written its new value when this runs. A state change needs no case,
  // because the marks are derived from f.state in Fields. The refresh comes last so that it sees
  // the new type or length.
  bool Changed(const FormField& field) {
    switch (field.id) {
      case kTypeName: SetLineTypeName(net, f, f.type_name); break;
      case kItyp: {
        const int16_t wanted = f.ITYP;
        f.ITYP = -1;  // let SetLineType see the change
        SetLineType(net, f, wanted);
        break;
      }
      case kLength: SetLineLength(f, length); break;
      case kMark1: SetLineEnd(f, 0, mark[0] == 2); break;
      case kMark2: SetLineEnd(f, 1, mark[1] == 2); break;
      default: break;
    }
    RefreshLine(net, f);
    return false;
  }
};

constexpr ElementSteps<LineForm, BranchStart> kLineSteps{
    .new_heading = "  ZADEJTE HODNOTY PRO NOVE VEDENI : ",
    .existing_heading = "  ZADEJTE HODNOTY PRO EXISTUJICI VEDENI : ",
    .rows = 8,
    .load = LoadLineForm,
    .limit_message = LineLimitMessage,
    .refresh = RefreshLine,
    .check = CheckLine,
    .store = StoreLine,
    .log = LogLine,
};

}  // namespace

void ChangeLine(ui::Screen& screen, Network& net, const Name9& name, EditMode mode) {
  EditElement<LineScreen>(screen, net, name, mode, kLineSteps);
}

}  // namespace sitcalc::edit
