#pragma once
// The corrections dialogue ("OPRAVY"): the corrections menu (menu set 2 of
// MENULF.DIR), one group of corrections of one code per menu choice, the
// elements typed by name or picked from a list, and the connectivity check
// after every group that asked for it. The model is changed in place by each
// operation as the user confirms it; every change is logged through
// ShowMessage (screen, report, change log).
//
// Codes: U node, V line, T two-winding, 3 three-winding transformer
// parameters, Z switching of a branch, I isolation of a node or an area,
// R splitting joined nodes, 1 new reference node (these pick elements);
// S joining nodes, P node powers, N supply voltages (one correction, no
// element); K end. Each operation is one member of CorrectionOps; an empty
// member says that the operation is not available yet and changes nothing.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/network.h"

namespace sitcalc {

class CheckDialog;
namespace ui {
class MenuFile;
class Screen;
}

}  // namespace sitcalc

namespace sitcalc::edit {

// One correction on the element of that name (blank for the codes that
// name no element; for code I an "OBL#k" entry names area k).
using CorrectionOp = std::function<void(ui::Screen&, Network&, const Name9& name)>;

struct CorrectionOps {
  CorrectionOp node_params;     // U
  CorrectionOp line_params;     // V
  CorrectionOp trafo2_params;   // T
  CorrectionOp trafo3_params;   // 3
  CorrectionOp switching;       // Z
  CorrectionOp isolation;       // I
  CorrectionOp split;           // R
  CorrectionOp reference;       // 1
  CorrectionOp join;            // S
  CorrectionOp powers;          // P
  CorrectionOp supply_voltages; // N
};

// The operations as far as they exist: switching and isolation.
CorrectionOps StandardCorrectionOps();

// The heading shown after "* ZMENA" for a code ("" for none).
std::string CorrectionHeading(const Network& net, char code);

// The disabled-entries list of the corrections menu.
inline constexpr std::string_view kCorrectionsDisabled =
    "1,11, 1,12, 1,14, 1,15, 1,16, 1,17, 1,19, 1,20, 1,21, 1,22,";

// The whole dialogue; returns when the user ends it (K, Esc or a blank
// answer of the menu), true when a correction changed the network.
// check_dialog asks the connectivity check's questions (nullptr: the
// screen's).
bool CorrectionsDialogue(ui::Screen& screen, Network& net, const ui::MenuFile& menus,
                         const CorrectionOps& ops = StandardCorrectionOps(),
                         CheckDialog* check_dialog = nullptr);

// ---- the pick list --------------------------------------------------------------
struct PickList {
  std::string title;               // with the F3 hint where it has one
  std::vector<std::string> names;  // 9 characters each
  std::vector<uint8_t> in_service;
};

// The list of a code (U R 1 V T 3 Z I) in the "vsechny" or the "manualne"
// view; empty for other codes.
PickList BuildPickList(const Network& net, char code, bool manual_view);

}  // namespace sitcalc::edit
