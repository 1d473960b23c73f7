// The type-table printout: it pages by itself on the screen and heads each
// table with the page-control record on printer and file.
#include <string_view>

#include "model/format.h"
#include "report/input_printout.h"

namespace sitcalc {

namespace {

// The values serve as array indexes: kTableName, both counter tables and the present array in Run
// are laid out in this order, so a new kind needs its place in each of them.
enum TableKind { kLineTypes, kImpedanceTypes, kNameplateTypes, kThreeWindingTypes };

constexpr const char* kTableName[] = {"VEDENI", "TRAF ZADANYCH OHMICKY", "TRAF ZADANYCH STITKOVE",
                                      "3-VINUTOVYCH TRAF"};
// Screen line counter after the title and headings, and after the headings alone.
constexpr int kCounterWithTitle[] = {4, 5, 6, 5};
constexpr int kCounterHeadings[] = {2, 3, 4, 5};

class TypePass {
 public:
  TypePass(const Network& net, ReportTarget& out, int rows) : net_(net), out_(out), rows_(rows) {}

  void Run() {
    const int n_tables = 4;
    bool present[n_tables] = {LineTypes() > 0, Trafo2Types(true) > 0, Trafo2Types(false) > 0,
                              Trafo3Types() > 0};
    for (int t = 0; t < n_tables; ++t) {
      if (!present[t]) continue;
      Table(static_cast<TableKind>(t));
      bool later = false;
      // Looks ahead for another non-empty table. If only the first and last kinds have types, the
      // first prompts here and the last is closed by the prompt after the loop, so no table gets
      // two.
      for (int u = t + 1; u < n_tables; ++u) later = later || present[u];
      if (later && out_.IsScreen()) out_.ContinuePrompt(false);
    }
    // This also runs when no kind has types, so the screen still stops once.
    if (out_.IsScreen()) out_.ContinuePrompt(false);
  }

 private:
  int LineTypes() const { return ClampCount(net_.c.n_line_types, Slots(net_.line_types)); }
  int Trafo3Types() const { return ClampCount(net_.c.n_trafo3_types, Slots(net_.trafo3_types)); }
  int Trafo2Types(bool impedance) const {
    int n = 0;
    for (int i = 1; i <= ClampCount(net_.c.n_trafo2_types, Slots(net_.trafo2_types)); ++i)
      if ((net_.trafo2_type(i).letter == 'T') == impedance) ++n;
    return n;
  }

  // The empty row after the title and after the last heading line: a blank
  // line on printer and file, the next row of the window on the screen.
  void BlankRow() {
    if (out_.IsScreen()) out_.WriteLine(0, "");
    else out_.BlockLine("", false);
  }

  // The column headings and the blank row under them.
  void Headings(TableKind t) {
    const std::string_view filler = net_.c.heading_filler.view();
    const std::string_view unit = Letter(net_.c.JEDV);
    constexpr const char* kZeroSeq = "R0/R1   X0/X1   RUZ-P   XUZ-P   RUZ-S   XUZ-S";
    switch (t) {
      case kLineTypes:
        WriteBlockLines(out_,
                        Format("('  I TYP',A,3X,A)",
                               {filler, "R-OHM/KM X-OHM/KM B-MIS/KM IMAX-A  R0/R1  X0/X1"}),
                        true);
        break;
      case kImpedanceTypes:
        WriteBlockLines(out_,
                        Format("('  I TYP',A,5X,A,/,12X,A,A)",
                               {filler, "R-OHM   X-OHM ZTR0-kW  IMAX-A     ZAP", filler, kZeroSeq}),
                        true);
        break;
      case kNameplateTypes:
      case kThreeWindingTypes:
        WriteBlockLines(out_,
                        Format("('  I TYP',A,5X,'S-',A,'VA   Un-kV    ek-%   Pk-kW    In-A',"
                               "'   dEn/R   P0/I0 ZAP')",
                               {filler, unit}),
                        true);
        // The first heading line is common to both kinds; the second differs because a
        // three-winding type has a further pair of values for its third winding.
        if (t == kNameplateTypes)
          WriteBlockLines(out_, Format("(12X,A,A)", {filler, kZeroSeq}), true);
        else
          WriteBlockLines(out_, Format("(16X,A,'   RUZ-T   XUZ-T')", {kZeroSeq}), true);
        break;
    }
    BlankRow();
  }

  void Table(TableKind t) {
    out_.BeginBlock();
    WriteBlockLines(out_, Format("(11X,'TYPOVA TABULKA ',A)", {kTableName[t]}), true);
    BlankRow();
    Headings(t);
    counter_ = kCounterWithTitle[t];
    switch (t) {
      case kLineTypes:
        for (int i = 1; i <= LineTypes(); ++i) Data(t, i == LineTypes(), [&] { PrintLineType(i); });
        break;
      case kImpedanceTypes:
      case kNameplateTypes: {
        const bool impedance = t == kImpedanceTypes;
        const int n = Trafo2Types(impedance);
        int printed = 0;
        for (int i = 1; i <= ClampCount(net_.c.n_trafo2_types, Slots(net_.trafo2_types)); ++i) {
          if ((net_.trafo2_type(i).letter == 'T') != impedance) continue;
          ++printed;
          Data(t, printed == n, [&] { impedance ? ImpedanceType(i) : NameplateType(i); });
        }
        break;
      }
      case kThreeWindingTypes:
        for (int i = 1; i <= Trafo3Types(); ++i) Data(t, i == Trafo3Types(), [&] { ThreeWindingType(i); });
        break;
    }
  }

  // One type's lines; the screen pauses when the window is full.
  template <typename F>
  void Data(TableKind t, bool last, F write) {
    written_ = 0;
    write();
    counter_ += written_;
    // After the last type Run issues the prompt itself, so pausing here would ask twice and repeat
    // headings over nothing. A row count of zero or less turns paging off.
    if (!out_.IsScreen() || last || rows_ <= 0 || counter_ < rows_) return;
    out_.ContinuePrompt(true);
    Headings(t);
    counter_ = kCounterHeadings[t];
  }

  // Each line of a type must go out through this overload, since it is what feeds written_ and so
  // the paging.
  void Data(const FormattedLines& f) {
    WriteBlockLines(out_, f, false);
    written_ += f.count();
  }

  void PrintLineType(int i) {
    const sitcalc::LineType& lt = net_.line_type(i);
    Data(Format("(I3,1X,A,2F9.3,F9.1,I7,2F7.3)",
                {i, lt.name, lt.z.re, lt.z.im, lt.B, lt.IMAX, lt.ratio0.re, lt.ratio0.im}));
  }

  void ZeroSequenceLine(const PairF& r0, const PairF& e1, const PairF& e2) {
    Data(Format("(9X,A,6F8.1)", {net_.c.heading_filler, r0.re, r0.im, e1.re, e1.im, e2.re, e2.im}));
  }

  void ImpedanceType(int i) {
    const Trafo2Type& t = net_.trafo2_type(i);
    Data(Format("(I3,1X,A,3F8.1,I8,5X,A,'/',A)",
                {i, t.name, t.z.re, t.z.im, t.P0, t.IN2, Letter(t.zap1), Letter(t.zap2)}));
    ZeroSequenceLine(t.ratio0, t.earth1, t.earth2);
  }

  void NameplateType(int i) {
    const Trafo2Type& t = net_.trafo2_type(i);
    Data(Format("(I3,1X,A,2F8.1,F8.2,F8.1,I8,F8.2,F8.1,2X,A)",
                {i, t.name, t.SN, t.UN1, t.Ek, t.Pk, t.IN1, t.EOD, t.P0, Letter(t.zap1)}));
    // Second-winding values stand under those of the first line: 17X is the usual 9-column lead
    // plus the 8 columns of SN, 16X spans Ek and Pk, and 7X with the one-letter REG fills the 8
    // columns of EOD.
    Data(Format("(17X,A,F8.1,16X,I8,7X,A,F8.1,2X,A)",
                {net_.c.heading_filler, t.UN2, t.IN2, Letter(t.REG), t.I0, Letter(t.zap2)}));
    ZeroSequenceLine(t.ratio0, t.earth1, t.earth2);
  }

  void ThreeWindingType(int i) {
    const Trafo3Type& t = net_.trafo3_type(i);
    const std::string_view filler = net_.c.heading_filler.view();
    for (int k = 0; k < 3; ++k) {
      // Room for three digits, a blank and a name of up to ten characters, or for nine blanks and
      // a filler of up to five. The copies below do not test the length, so longer model fields
      // need a larger buffer.
      char lead[14];
      int n = 0;
      if (k == 0) {
        char num[3];
        FormatInt(num, 3, i);
        // The number fills its three characters without a terminator, hence the explicit length.
        for (char ch : std::string_view(num, 3)) lead[n++] = ch;
        lead[n++] = ' ';
        for (char ch : t.name.view()) lead[n++] = ch;
      } else {
        for (int b = 0; b < 9; ++b) lead[n++] = ' ';
        for (char ch : filler) lead[n++] = ch;
      }
      const std::string_view head(lead, static_cast<std::size_t>(n));
      if (k == 0) {
        Data(Format("(A,2F8.1,F8.2,F8.1,I8,F8.2,F8.1,2X,A)",
                    {head, t.SN[k], t.UN[k], t.Ek[k], t.Pk[k], t.IN[k], t.EOD, t.P0, Letter(t.zap[0])}));
      } else if (k == 1) {
        Data(Format("(A,2F8.1,F8.2,F8.1,I8,7X,A,F8.1,2X,A)",
                    {head, t.SN[k], t.UN[k], t.Ek[k], t.Pk[k], t.IN[k], Letter(t.REG), t.I0,
                     Letter(t.zap[1])}));
      } else {
        // The third winding has no EOD or P0 counterpart; 18X covers those two 8-column fields and
        // the 2X gap, which keeps its letter in line with the two above.
        Data(Format("(A,2F8.1,F8.2,F8.1,I8,18X,A)",
                    {head, t.SN[k], t.UN[k], t.Ek[k], t.Pk[k], t.IN[k], Letter(t.zap[2])}));
      }
    }
    Data(Format("(9X,A,8F8.1)", {filler, t.ratio0.re, t.ratio0.im, t.earth[0].re, t.earth[0].im,
                                 t.earth[1].re, t.earth[1].im, t.earth[2].re, t.earth[2].im}));
  }

  const Network& net_;
  ReportTarget& out_;
  int rows_;
  // Rows taken on the current screen, compared with rows_ after each type.
  int counter_ = 0;
  // Lines of the type being written; reset for every type.
  int written_ = 0;
};

}  // namespace

void TypeTablePrintout(const Network& net, ReportTarget& out, int window_rows) {
  TypePass(net, out, window_rows).Run();
}

}  // namespace sitcalc
