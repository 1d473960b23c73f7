// The three-winding transformer form on the screen.

#include "edit/element_form.h"
#include "edit/trafo3_edit.h"
#include "ui/screen.h"

namespace sitcalc::edit {

namespace {

// The order fixes the positions 1, 2 and 3 that Fields and Changed translate to and from P, S and
// T.
constexpr const char* kRegulation = "01PRI;01SEK;01TER";

enum Trafo3Field { kTypeName = 1, kItyp, kState, kMark, kZap, kReg, kValue };

// Option fields edit numbered positions while the form keeps letters and state bits, so mark, zap
// and reg are working copies: Fields fills them from the form and Changed carries an edit back.
// The fields point into this object and the form, so both must stay in place while the fields are
// in use.
struct Trafo3Screen {
  ui::Screen& s;
  Network& net;
  Trafo3Form& f;
  int16_t mark[3] = {2, 2, 2};
  int16_t zap[3] = {1, 1, 3};
  int16_t reg = 2;
  float tap = 1.0f;
  int row(int k) const { return kFormHeadingRow + 2 + k; }

  std::vector<FormField> Fields() {
    for (int e = 0; e < 3; ++e) {
      // Position 2 means the end is switched on, 1 that it is off; Changed tests for the same 2.
      mark[e] = f.end_on(e) ? 2 : 1;
      zap[e] = ConnectionPosition(f.zap[e]);
    }
    reg = f.REG == 'P' ? 1 : f.REG == 'T' ? 3 : 2;
    // Recomputed on each call: NODB -4 with a step of 1 % shows 0.96.
    tap = f.tap();
    // Nameplate fields receive this flag; the type, tap position, state, end marks and end names
    // do not, since they belong to the transformer itself and not to its type.
    const bool own = f.ITYP == 0;
    std::vector<FormField> v = {
        NameAt(kTypeName, row(0), 9, &f.type_name, 'X'),
        IntAt(kItyp, row(0), 31, 3, &f.ITYP, 0, net.c.n_trafo3_types, false),
        IntAt(kValue, row(0), 43, 3, &f.NODB, -11, 11, false),
        OptionAt(kState, row(0), 54, 7, kTrafo3States, &f.state),
    };
    for (int w = 0; w < 3; ++w) {
      // Columns 73, 75 and 77, leaving 74 and 76 for the slashes written by Draw.
      FormField z = OptionAt(kZap, row(0), 73 + 2 * w, 1, kConnectionOptions, &zap[w], own);
      // An option has no decimal places, so this member carries the winding number, which Changed
      // uses to tell apart the three fields sharing one id.
      z.decimals = w;  // the winding
      v.push_back(z);
    }
    for (int w = 0; w < 3; ++w) {
      const int r = row(1 + w);
      FormField m = OptionAt(kMark, r, 0, 3, kEndMarks, &mark[w]);
      m.decimals = w;
      v.push_back(m);
      v.push_back(NameAt(kValue, r, 9, &f.end_name[w], 'U'));
      v.push_back(RealAt(kValue, r, 31, 7, 1, &f.SN[w], 0.1f, 500, true, own));
      v.push_back(RealAt(kValue, r, 43, 5, 1, &f.UN[w], 0.1f, 500, true, own));
      v.push_back(RealAt(kValue, r, 54, 5, 2, &f.Ek[w], 0.1f, 100, false, own));
      v.push_back(RealAt(kValue, r, 65, 5, 1, &f.Pk[w], 0, 1000, true, own));
      v.push_back(IntAt(kValue, r, 75, 4, &f.IM[w], 0, 1000, true, own));
    }
    v.push_back(RealAt(kValue, row(4), 31, 5, 1, &f.P0, 0, 1000, true, own));
    v.push_back(RealAt(kValue, row(4), 43, 5, 2, &f.I0, 0, 5, true, own));
    v.push_back(RealAt(kValue, row(4), 54, 4, 1, &f.EODB, 0, 5, true, own));
    v.push_back(OptionAt(kReg, row(4), 65, 3, kRegulation, &reg, own));
    v.push_back(ShownAt(row(4), 75, 4, 2, &tap));
    v.push_back(RealAt(kValue, row(5), 31, 5, 2, &f.R0R1, 0, 10, true, own));
    // Columns 43, 54 and 65, in line with the UN, EK and PK columns above.
    for (int w = 0; w < 3; ++w)
      v.push_back(RealAt(kValue, row(5), 43 + 11 * w, 6, 1, &f.earth[w].re, 0, 100, true, own));
    v.push_back(RealAt(kValue, row(6), 31, 5, 2, &f.X0X1, 0, 10, true, own));
    for (int w = 0; w < 3; ++w)
      v.push_back(RealAt(kValue, row(6), 43 + 11 * w, 6, 1, &f.earth[w].im, 0, 10000, true, own));
    return v;
  }

  // Each label has to end just before its field in Fields: "TYP=" starts at 5 and fills 5 to 8,
  // and the name field begins at 9. Moving one means moving the other.
  void Draw() {
    s.ClearRegion(1, row(0), 0, row(6), s.state().right_col);
    s.WriteAt(row(0), 5, "TYP=");
    s.WriteAt(row(0), 27, "ITP=");
    s.WriteAt(row(0), 38, "NODB=");
    s.WriteAt(row(0), 49, "STAV=");
    s.WriteAt(row(0), 68, "SPOJ=");
    s.WriteAt(row(0), 74, "/");
    s.WriteAt(row(0), 76, "/");
    static const char* const kEnd[3] = {"P.UZ=", "S.UZ=", "T.UZ="};
    static const char* const kPair[3] = {"12", "13", "23"};
    for (int w = 0; w < 3; ++w) {
      const int r = row(1 + w);
      const std::string n = std::to_string(w + 1);
      s.WriteAt(r, 4, kEnd[w]);
      s.WriteAt(r, 27, "SN" + n + "=");
      s.WriteAt(r, 38, " UN" + n + "=");
      s.WriteAt(r, 48, std::string(" EK") + kPair[w] + "=");
      s.WriteAt(r, 59, std::string(" PK") + kPair[w] + "=");
      s.WriteAt(r, 70, " IN" + n + "=");
    }
    s.WriteAt(row(4), 26, "P0kW=");
    s.WriteAt(row(4), 36, "   I0%=");
    s.WriteAt(row(4), 48, " Eod%=");
    s.WriteAt(row(4), 58, "  POSR=");
    s.WriteAt(row(4), 68, "  PREV=");
    s.WriteAt(row(5), 25, "R0/R1=");
    s.WriteAt(row(6), 25, "X0/X1=");
    for (int w = 0; w < 3; ++w) {
      const std::string n = std::to_string(w + 1);
      // The first label is two characters longer and starts two columns earlier relative to its
      // field: 36 plus 7 characters reaches 43, and 49 plus 5 reaches 54.
      s.WriteAt(row(5), 36 + 11 * w + (w == 0 ? 0 : 2), (w == 0 ? "   RZ" : " RZ") + n + "=");
      s.WriteAt(row(6), 36 + 11 * w + (w == 0 ? 0 : 2), (w == 0 ? "   XZ" : " XZ") + n + "=");
    }
  }

  bool Changed(const FormField& field) {
    switch (field.id) {
      case kTypeName: SetTrafo3TypeName(net, f, f.type_name); break;
      case kItyp: {
        const int16_t wanted = f.ITYP;
        // The field has already written the new number into f.ITYP. Putting -1 there first keeps
        // SetTrafo3Type from finding the wanted type already in place.
        f.ITYP = -1;
        SetTrafo3Type(net, f, wanted);
        break;
      }
      case kMark: SetTrafo3End(f, field.decimals, mark[field.decimals] == 2); break;
      case kZap: f.zap[field.decimals] = ConnectionOfPosition(zap[field.decimals]); break;
      case kReg: f.REG = reg == 1 ? 'P' : reg == 3 ? 'T' : 'S'; break;
      default: break;
    }
    // Takes effect only when a reload is pending, so after an edit of a plain value the form keeps
    // what was typed.
    RefreshTrafo3(net, f);
    return false;
  }
};

// Hands the shared editing loop the same load, refresh, check, store and log functions that
// ApplyTrafo3 and the tests use, so a rule changed there holds for the screen too.
constexpr ElementSteps<Trafo3Form, BranchStart> kTrafo3Steps{
    .new_heading = "  ZADEJTE HODNOTY PRO NOVE TRAFO : ",
    .existing_heading = "  ZADEJTE HODNOTY PRO EXISTUJICI TRAFO : ",
    .rows = 10,
    .load = LoadTrafo3Form,
    .limit_message = Trafo3LimitMessage,
    .refresh = RefreshTrafo3,
    .check = CheckTrafo3,
    .store = StoreTrafo3,
    .log = LogTrafo3,
};

}  // namespace

void ChangeTrafo3(ui::Screen& screen, Network& net, const Name9& name, EditMode mode) {
  EditElement<Trafo3Screen>(screen, net, name, mode, kTrafo3Steps);
}

}  // namespace sitcalc::edit
