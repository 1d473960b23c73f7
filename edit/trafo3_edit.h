#pragma once
// Changing a three-winding transformer, or adding a new one: type or own
// nameplate data of the three windings, the tap position, the eight
// switching states (bit 1 primary, 2 secondary, 4 tertiary) and the three
// end nodes.

#include <string>

#include "edit/element_edit.h"
#include "edit/line_edit.h"
#include "model/network.h"

namespace sitcalc::ui {
class Screen;
}

namespace sitcalc::edit {

inline constexpr const char* kTrafo3States =
    "15VYPNUTO;16ZAP.PRI;16ZAP.SEK;16ZAP.P+S;16ZAP.TER;16ZAP.P+T;16ZAP.S+T;14ZAPNUTO";

struct Trafo3Form {
  Name9 name;
  int index = 0;
  bool is_new = false;
  bool reload = false;
  int16_t ITYP = 1;
  int32_t own = 0;
  bool own_loaded = false;
  int16_t NODB = 0;
  int16_t state = 8;         // position 1..8, code = position - 1
  Name9 type_name;
  Name9 end_name[3];
  int32_t end_node[3] = {0, 0, 0};
  int32_t orig_node[3] = {0, 0, 0};
  int orig_type = 0;
  int orig_state = -1;
  float SN[3] = {0, 0, 0}, UN[3] = {0, 0, 0};
  float Ek[3] = {0, 0, 0}, Pk[3] = {0, 0, 0};  // pairs 12, 13, 23
  float P0 = 0, I0 = 0, EODB = 0;
  int16_t IM[3] = {0, 0, 0};
  char REG = 'S';
  char zap[3] = {'Y', 'Y', 'D'};
  float R0R1 = 0, X0X1 = 0;
  PairF earth[3];

  int code() const { return state - 1; }
  bool end_on(int e) const { return (code() >> e) & 1; }
  int IMAX() const;
  float tap() const { return 1.0f + NODB * EODB / 100.0f; }
};

std::string Trafo3LimitMessage();

BranchStart LoadTrafo3Form(const Network& net, const Name9& name, Trafo3Form& f);
void RefreshTrafo3(const Network& net, Trafo3Form& f);
void SetTrafo3Type(const Network& net, Trafo3Form& f, int ityp);
bool SetTrafo3TypeName(const Network& net, Trafo3Form& f, const Name9& type_name);
void SetTrafo3State(Trafo3Form& f, int position);
void SetTrafo3End(Trafo3Form& f, int end, bool on);
// The own data a new transformer starts with (power by JEDV).
void Trafo3OwnDefaults(const Network& net, Trafo3Form& f);

Verdict CheckTrafo3(Network& net, const Trafo3Form& f);
void StoreTrafo3(Network& net, Trafo3Form& f);
void LogTrafo3(Network& net, const Trafo3Form& f);
bool ApplyTrafo3(Network& net, Trafo3Form& f, EditMode mode);

void ChangeTrafo3(ui::Screen& screen, Network& net, const Name9& name, EditMode mode);

}  // namespace sitcalc::edit
