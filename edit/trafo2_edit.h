#pragma once
// Changing a two-winding transformer, or adding a new one, in either data
// kind: impedance data "T" (R, X in ohms, PREVOD) or nameplate data "t"
// (SN, UN1, UN2, Ek, Pk, ..., NODB). Switching an own-parameter
// transformer from one kind to the other converts its data.

#include <string>

#include "edit/element_edit.h"
#include "edit/line_edit.h"
#include "model/network.h"

namespace sitcalc::ui {
class Screen;
}

namespace sitcalc::edit {

inline constexpr const char* kTrafo2States = "15VYPNUTO;16ZAP.PRI;16ZAP.SEK;14ZAPNUTO";

struct Trafo2Form {
  Name9 name;
  int index = 0;             // transformer number; NT2 + 1 for a new one
  bool is_new = false;
  bool reload = false;
  int16_t ITYP = 1;
  int32_t own = 0;
  bool own_loaded = false;
  char kind = 'T';           // data kind "KODT"
  float PREVOD = 1.0f;
  int16_t NODB = 0;
  int16_t state = 4;         // position 1..4
  Name9 type_name;
  Name9 end_name[2];
  int32_t end_node[2] = {0, 0};
  int32_t orig_node[2] = {0, 0};
  int orig_type = 0;
  int orig_state = -1;
  char orig_kind = 'T';
  // "T" data
  float R = 0, X = 0;
  int16_t IMAX = 0;
  // "t" data
  float SN = 0, UN1 = 0, UN2 = 0, Ek = 0, Pk = 0, I0 = 0, EOD = 0;
  int16_t IN1 = 0, IN2 = 0;
  char REG = 'S';
  // both
  float P0 = 0;
  char zap1 = 'Y', zap2 = 'Y';
  float R0R1 = 0, X0X1 = 0;
  PairF earth1, earth2;

  int code() const { return state - 1; }
  bool end_on(int e) const { return (code() >> e) & 1; }
};

std::string Trafo2LimitMessage();

BranchStart LoadTrafo2Form(const Network& net, const Name9& name, Trafo2Form& f);

// The display step: parameters rebuilt after a type change; the two tap
// values made to agree (PREVOD from NODB for "t", NODB from PREVOD for "T").
void RefreshTrafo2(const Network& net, Trafo2Form& f);

void SetTrafo2Type(const Network& net, Trafo2Form& f, int ityp);
bool SetTrafo2TypeName(const Network& net, Trafo2Form& f, const Name9& type_name);
void SetTrafo2State(Trafo2Form& f, int position);
void SetTrafo2End(Trafo2Form& f, int end, bool on);

// Nameplate data -> impedance data: |Z| = Ek UN1^2 / (SN 100),
// R = Pk UN1^2 0.001 / SN^2, X = sqrt(|Z|^2 - R^2), IMAX = IN2. False (the
// form unchanged) when the nameplate gives no impedance (SN or UN1 not
// above 0, R above |Z|).
bool NameplateToImpedance(Trafo2Form& f);

// Impedance data -> nameplate data with the rated power and voltages given:
// Ek = |Z| SN 100 / UN1^2, Pk = R SN^2 / (UN1^2 0.001), IN2 = IMAX (or the
// rated current of the secondary when IMAX is 0), IN1 = IN2 UN2 / UN1,
// I0 = 0, E-OD = 1, REG "S", connections Y/Y. False when sn, un1 or un2 is
// not above 0 or the impedance is 0.
bool ImpedanceToNameplate(Trafo2Form& f, float sn, float un1, float un2);

// The data kind asked for: an own-parameter transformer converts its data
// (ask supplies SN, UN1, UN2 for "T" -> "t"; it returns false to give up).
// A typed transformer keeps the kind of its type. False when the kind is
// not "T" or "t", or the conversion is refused (*why: the message).
using NameplateQuestion = bool (*)(void* ctx, float& sn, float& un1, float& un2);
bool SetTrafo2Kind(Trafo2Form& f, char kind, NameplateQuestion ask, void* ctx,
                   std::string* why);

Verdict CheckTrafo2(Network& net, const Trafo2Form& f);
void StoreTrafo2(Network& net, Trafo2Form& f);
void LogTrafo2(Network& net, const Trafo2Form& f);
bool ApplyTrafo2(Network& net, Trafo2Form& f, EditMode mode);

void ChangeTrafo2(ui::Screen& screen, Network& net, const Name9& name, EditMode mode);

}  // namespace sitcalc::edit
