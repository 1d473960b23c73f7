// The two-winding transformer form on the screen, in the variant of its
// data kind.

#include <cstdlib>

#include "edit/element_form.h"
#include "edit/trafo2_edit.h"
#include "ui/screen.h"

namespace sitcalc::edit {

namespace {

// Position 1 stands for 'P' and position 2 for 'S'; Fields and Changed translate between reg and
// REG accordingly.
constexpr const char* kRegulation = "01PRI;01SEK";

// Identifiers that Changed switches on. Fields that need nothing beyond the common refresh share
// kValue.
enum Trafo2Field {
  kTypeName = 1, kItyp, kKind, kTap, kState, kMark1, kNode1, kMark2, kNode2, kZap1, kZap2,
  kReg, kValue
};

// Reads a number greater than 0 on the message line.
float AskPositive(ui::Screen& s, const char* question) {
  // Repeats until a number above 0 is typed; there is no other way out of the loop.
  for (;;) {
    char field[10];
    std::fill(std::begin(field), std::end(field), ' ');
    s.MessageLine(question, 0, field);
    // The field is a blank-filled buffer without a terminating zero, so it is copied by length
    // before strtof may read it.
    const std::string text(field, sizeof field);
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // An unmoved end pointer means no number was found. The comparison also turns away zero,
    // negative values and NaN.
    if (end != text.c_str() && v > 0.0f) return v;
  }
}

// Here ctx is the screen passed by Changed. The answer is always true, so on this form a
// conversion is not given up at the question.
bool AskNameplate(void* ctx, float& sn, float& un1, float& un2) {
  ui::Screen& s = *static_cast<ui::Screen*>(ctx);
  sn = AskPositive(s, "VYKON TRAFA :");
  un1 = AskPositive(s, "NAPETI PRIMARU :");
  un2 = AskPositive(s, "NAPETI SEKUNDARU :");
  return true;
}

// Joins the form data to its screen fields. The kind, mark, zap and reg members hold screen-side
// values where the form stores something else or must not change directly. Fields hands out
// pointers to them, so the object has to stay in place while those fields are in use.
struct Trafo2Screen {
  ui::Screen& s;
  Network& net;
  Trafo2Form& f;
  char kind[1] = {'T'};
  int16_t mark[2] = {2, 2};
  int16_t zap[2] = {1, 1};
  int16_t reg = 2;
  // Form lines lie two screen rows apart, the first two rows below the heading.
  int row(int k) const { return kFormHeadingRow + 2 + 2 * k; }

  std::vector<FormField> Fields() {
    // The screen-side values are taken from the form anew on each call, so a state or type changed
    // elsewhere shows up correctly. In mark, 1 means the end is off and 2 that it is on.
    kind[0] = f.kind;
    for (int e = 0; e < 2; ++e) mark[e] = f.end_on(e) ? 2 : 1;
    zap[0] = ConnectionPosition(f.zap1), zap[1] = ConnectionPosition(f.zap2);
    reg = f.REG == 'P' ? 1 : 2;
    // Type 0 means own parameters. The flag goes along with the parameter fields, since a
    // catalogue type supplies those values itself.
    const bool own = f.ITYP == 0;
    const bool t = f.kind == 'T';
    // These fields are common to both data kinds. The tap field keeps its id and place but edits
    // PREVOD for "T" and the step NODB for "t", because RefreshTrafo2 derives the other value from
    // it.
    std::vector<FormField> v = {
        NameAt(kTypeName, row(0), 9, &f.type_name, 'R'),
        IntAt(kItyp, row(0), 34, 3, &f.ITYP, 0, net.c.n_trafo2_types, false),
        TextAt(kKind, row(0), 47, 1, kind),
        t ? RealAt(kTap, row(0), 60, 5, 3, &f.PREVOD, 0.8f, 1.2f, false)
          : IntAt(kTap, row(0), 60, 3, &f.NODB, -11, 11, false),
        OptionAt(kState, row(0), 72, 7, kTrafo2States, &f.state),
        OptionAt(kMark1, row(1), 0, 3, kEndMarks, &mark[0]),
        NameAt(kNode1, row(1), 9, &f.end_name[0], 'U'),
    };
    // The "T" layout ends with the earthing values on row(3); the nameplate layout needs two more
    // form lines and ends on row(5). Draw must place its labels to match.
    if (t) {
      v.push_back(RealAt(kValue, row(1), 34, 6, 2, &f.R, 0, 100, true, own));
      v.push_back(RealAt(kValue, row(1), 47, 6, 2, &f.X, 0, 10000, true, own));
      v.push_back(IntAt(kValue, row(1), 60, 5, &f.IMAX, 0, 32000, true, own));
      v.push_back(RealAt(kValue, row(1), 73, 5, 1, &f.P0, 0, 1000, true, own));
      v.push_back(OptionAt(kMark2, row(2), 0, 3, kEndMarks, &mark[1]));
      v.push_back(NameAt(kNode2, row(2), 9, &f.end_name[1], 'U'));
      v.push_back(RealAt(kValue, row(2), 34, 5, 2, &f.R0R1, 0, 10, true, own));
      v.push_back(RealAt(kValue, row(2), 47, 5, 2, &f.X0X1, 0, 10, true, own));
      v.push_back(OptionAt(kZap1, row(2), 60, 1, kConnectionOptions, &zap[0], own));
      v.push_back(OptionAt(kZap2, row(2), 62, 1, kConnectionOptions, &zap[1], own));
      AddEarth(v, row(3), own);
      return v;
    }
    v.push_back(RealAt(kValue, row(1), 33, 7, 1, &f.SN, 0.1f, 500, true, own));
    v.push_back(RealAt(kValue, row(1), 47, 5, 1, &f.UN1, 0.1f, 500, true, own));
    v.push_back(RealAt(kValue, row(1), 60, 5, 1, &f.UN2, 0.1f, 500, true, own));
    v.push_back(RealAt(kValue, row(1), 73, 5, 2, &f.Ek, 0.1f, 110, true, own));
    v.push_back(OptionAt(kMark2, row(2), 0, 3, kEndMarks, &mark[1]));
    v.push_back(NameAt(kNode2, row(2), 9, &f.end_name[1], 'U'));
    v.push_back(RealAt(kValue, row(2), 34, 5, 1, &f.Pk, 0, 1000, true, own));
    v.push_back(RealAt(kValue, row(2), 47, 5, 1, &f.P0, 0, 1000, true, own));
    v.push_back(RealAt(kValue, row(2), 60, 5, 2, &f.I0, 0, 5, true, own));
    v.push_back(RealAt(kValue, row(2), 73, 4, 1, &f.EOD, 0, 5, true, own));
    v.push_back(IntAt(kValue, row(3), 34, 4, &f.IN1, 0, 1000, true, own));
    v.push_back(IntAt(kValue, row(3), 47, 4, &f.IN2, 0, 1000, true, own));
    v.push_back(OptionAt(kReg, row(3), 60, 3, kRegulation, &reg, own));
    // Shown without an input id: for nameplate data the ratio follows from NODB and EOD, and a
    // typed value would be lost at the next refresh.
    v.push_back(ShownAt(row(3), 73, 5, 3, &f.PREVOD));
    v.push_back(RealAt(kValue, row(4), 34, 5, 2, &f.R0R1, 0, 10, true, own));
    v.push_back(RealAt(kValue, row(4), 47, 5, 2, &f.X0X1, 0, 10, true, own));
    v.push_back(OptionAt(kZap1, row(4), 60, 1, kConnectionOptions, &zap[0], own));
    v.push_back(OptionAt(kZap2, row(4), 62, 1, kConnectionOptions, &zap[1], own));
    AddEarth(v, row(5), own);
    return v;
  }

  // Shared by both layouts, with the row given by the caller. The values can be present for
  // whatever connection is chosen, but StoreTrafo2 keeps them only for a winding marked 'y'.
  void AddEarth(std::vector<FormField>& v, int r, bool own) {
    v.push_back(RealAt(kValue, r, 34, 6, 1, &f.earth1.re, 0, 100, true, own));
    v.push_back(RealAt(kValue, r, 47, 6, 1, &f.earth1.im, 0, 10000, true, own));
    v.push_back(RealAt(kValue, r, 60, 6, 1, &f.earth2.re, 0, 100, true, own));
    v.push_back(RealAt(kValue, r, 73, 6, 1, &f.earth2.im, 0, 10000, true, own));
  }

  void Draw() {
    // Clears down to row(5), the end of the taller layout, so that switching from "t" to "T"
    // leaves no old labels behind.
    s.ClearRegion(1, row(0), 0, row(5), s.state().right_col);
    const bool t = f.kind == 'T';
    s.WriteAt(row(0), 5, "TYP=");
    s.WriteAt(row(0), 29, "ITYP=");
    s.WriteAt(row(0), 42, "KODT=");
    // The start column depends on the label length: seven characters from 53 and five from 55 both
    // end just before the tap field at column 60.
    s.WriteAt(row(0), t ? 53 : 55, t ? "PREVOD=" : "NODB=");
    s.WriteAt(row(0), 67, "STAV=");
    s.WriteAt(row(1), 4, "P.UZ=");
    s.WriteAt(row(2), 4, "K.UZ=");
    // Row of the earthing labels, moved to row(5) for nameplate data; it has to agree with the row
    // passed to AddEarth.
    int er = row(3);
    if (t) {
      s.WriteAt(row(1), 28, "R-OHM=");
      s.WriteAt(row(1), 41, "X-OHM=");
      s.WriteAt(row(1), 55, "In-A=");
      s.WriteAt(row(1), 67, "P0-kW=");
      s.WriteAt(row(2), 28, "R0/R1=");
      s.WriteAt(row(2), 41, "X0/X1=");
      s.WriteAt(row(2), 53, "SPOJEN=");
      s.WriteAt(row(2), 61, "/");
    } else {
      // The unit of the rated power follows JEDV: 'K' gives kVA, other values MVA.
      s.WriteAt(row(1), 27, std::string("Sn") + (net.c.JEDV == 'K' ? 'K' : 'M') + "VA=");
      s.WriteAt(row(1), 41, "Un1kV=");
      s.WriteAt(row(1), 54, "Un2kV=");
      s.WriteAt(row(1), 68, "Ek-%=");
      s.WriteAt(row(2), 28, "Pk-kW=");
      s.WriteAt(row(2), 41, "P0-kW=");
      s.WriteAt(row(2), 55, "I0-%=");
      s.WriteAt(row(2), 66, "E/od-%=");
      s.WriteAt(row(3), 28, "In1-A=");
      s.WriteAt(row(3), 41, "In2-A=");
      s.WriteAt(row(3), 53, "POSREG=");
      s.WriteAt(row(3), 66, "PREVOD=");
      s.WriteAt(row(4), 28, "R0/R1=");
      s.WriteAt(row(4), 41, "X0/X1=");
      s.WriteAt(row(4), 53, "SPOJEN=");
      s.WriteAt(row(4), 61, "/");
      er = row(5);
    }
    s.WriteAt(er, 30, "RZ1=");
    s.WriteAt(er, 43, "XZ1=");
    s.WriteAt(er, 56, "RZ2=");
    s.WriteAt(er, 69, "XZ2=");
  }

  // Carries an edited field over to the form. It returns true only when a change of data kind did
  // not go through; the other paths refresh the form and return false.
  bool Changed(const FormField& field) {
    switch (field.id) {
      case kTypeName: SetTrafo2TypeName(net, f, f.type_name); break;
      case kItyp: {
        // The input field has already written the new number into f.ITYP. Putting -1 there first
        // makes the type differ from the wanted one, which is 0 or more, so SetTrafo2Type sees a
        // real change.
        const int16_t wanted = f.ITYP;
        f.ITYP = -1;
        SetTrafo2Type(net, f, wanted);
        break;
      }
      case kKind: {
        std::string why;
        // The kind was typed into a copy, so f.kind still holds the old value and can be restored
        // to the screen. An empty message means there is nothing to show.
        if (!SetTrafo2Kind(f, kind[0], AskNameplate, &s, &why)) {
          if (!why.empty()) ShowBox(s, why);
          kind[0] = f.kind;
          return true;
        }
        break;
      }
      // The end marks and the state field describe the same thing; going through SetTrafo2End
      // keeps f.state the single source for both.
      case kMark1: SetTrafo2End(f, 0, mark[0] == 2); break;
      case kMark2: SetTrafo2End(f, 1, mark[1] == 2); break;
      case kZap1: f.zap1 = ConnectionOfPosition(zap[0]); break;
      case kZap2: f.zap2 = ConnectionOfPosition(zap[1]); break;
      case kReg: f.REG = reg == 1 ? 'P' : 'S'; break;
      default: break;
    }
    // Loads the parameters of a newly chosen type and recomputes the dependent tap value before
    // the form is shown again.
    RefreshTrafo2(net, f);
    return false;
  }
};

// Hands the shared element editor the same check, store and log functions that ApplyTrafo2 uses,
// so both routes keep the same rules.
constexpr ElementSteps<Trafo2Form, BranchStart> kTrafo2Steps{
    .new_heading = "  ZADEJTE HODNOTY PRO NOVE TRAFO : ",
    .existing_heading = "  ZADEJTE HODNOTY PRO EXISTUJICI TRAFO : ",
    .rows = 14,
    .load = LoadTrafo2Form,
    .limit_message = Trafo2LimitMessage,
    .refresh = RefreshTrafo2,
    .check = CheckTrafo2,
    .store = StoreTrafo2,
    .log = LogTrafo2,
};

}  // namespace

void ChangeTrafo2(ui::Screen& screen, Network& net, const Name9& name, EditMode mode) {
  EditElement<Trafo2Screen>(screen, net, name, mode, kTrafo2Steps);
}

}  // namespace sitcalc::edit
