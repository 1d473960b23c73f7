#include "ui/select_element.h"

#include <algorithm>
#include <string_view>

#include "model/fixed_text.h"
#include "ui/list_picker.h"

namespace sitcalc::ui {

namespace {

bool IsType(char kind) { return kind == 'D' || kind == 'R' || kind == 'X'; }
bool IsNode(char kind) { return kind == 'U'; }

int Count(const Network& net, char kind) {
  const ControlBlock& c = net.c;
  switch (kind) {
    case 'U': return ElementCount(net, ElementKind::Node);
    case 'V': return ClampCount(c.NVED, net.lines);
    case 'T':
    case 't': return ClampCount(c.NT2, net.trafo2s);
    case '3': return ClampCount(c.NT3, net.trafo3s);
    case 'D': return ClampCount(c.n_line_types, net.line_types);
    case 'R': return ClampCount(c.n_trafo2_types, net.trafo2_types);
    case 'X': return ClampCount(c.n_trafo3_types, net.trafo3_types);
    default: return 0;
  }
}

const Name9& NameOf(const Network& net, char kind, int i) {
  switch (kind) {
    case 'U': return net.node(i).name;
    case 'V': return net.line(i).name;
    case 'T':
    case 't': return net.trafo2(i).name;
    case '3': return net.trafo3(i).name;
    case 'D': return net.line_type(i).name;
    case 'R': return net.trafo2_type(i).name;
    default: return net.trafo3_type(i).name;
  }
}

// Switching state and saved state of a branch.
void BranchStates(const Network& net, char kind, int i, int* stav, int* saved) {
  switch (kind) {
    case 'V': *stav = net.line(i).STAV; *saved = net.line(i).saved_state; break;
    case '3': *stav = net.trafo3(i).STAV; *saved = net.trafo3(i).saved_state; break;
    default: *stav = net.trafo2(i).STAV; *saved = net.trafo2(i).saved_state; break;
  }
}

const char* KindTitle(char kind) {
  switch (kind) {
    case 'U': return "UZLU";
    case 'V': return "VEDENI";
    case 'T':
    case 't': return "TRAFA";
    case '3': return "TRIVINUTOVEHO TRAFA";
    case 'D': return "TYPU VEDENI";
    case 'R': return "TYPU TRAFA";
    default: return "TYPU TRIVINUTOVEHO TRAFA";
  }
}

const char* KindWord(char kind) {
  switch (kind) {
    case 'U': return "uzel";
    case 'V': return "vedeni";
    case 'T':
    case 't': return "trafo";
    case '3': return "3-vin.trafo";
    default: return "typ";
  }
}

// Returns the position from 1, or 0 when there is none. Trailing blanks are ignored on both sides,
// so padded and cut names match; of equal names the first wins.
int FindIn(const std::vector<std::string>& names, std::string_view name) {
  const std::string_view want = WithoutTrailingBlanks(name);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (WithoutTrailingBlanks(names[i]) == want) return static_cast<int>(i) + 1;
  return 0;
}

void WriteField(Screen& s, const Name9& name) {
  const FieldSettings& f = s.field();
  const uint8_t saved = s.attr();
  // The field is drawn in the message colours, and the caller's attribute is put back afterwards.
  s.set_attr(s.MessageAttr(0));
  s.WriteAt(f.field_row, f.field_col, name.view());
  s.set_attr(saved);
}

// Puts the old name back after a failed or abandoned choice.
void RestoreOld(Screen& s, const Network& net, char kind, const Name9& old_name, bool show,
                Name9& name, int16_t& index, bool& in_service, int exit_code) {
  name = old_name;
  // The index is looked up again by name. If the old name is not in the table it becomes 0 and
  // in_service keeps its value.
  index = static_cast<int16_t>(FindIn(ElementNames(net, kind), old_name.view()));
  if (index > 0) in_service = ElementInService(net, kind, index);
  s.field().exit_code = static_cast<int16_t>(exit_code);
  s.field().changed = false;
  if (show) WriteField(s, name);
}

// The list of the elements of a kind; true when the user took one.
bool ChooseFromList(Screen& s, Network& net, char kind, const Name9& old_name, bool show,
                    Name9& name, int16_t& index, bool& in_service) {
  // The list works on the same screen state, so the output column and the mouse state are saved
  // here and put back once it is closed.
  const int16_t saved_col = s.state().window_col;
  const MouseState saved_mouse = s.mouse();
  const std::vector<std::string> names = ElementNames(net, kind);
  const PickSource source{
      .names = names,
      .title = [&](int row, bool manual) { SelectionTitle(s, row, kind, manual); },
      .states = [&](bool manual) { return ElementStates(net, kind, manual); },
      .has_views = !IsType(kind),
  };
  std::vector<uint8_t> marks;
  std::string cursor(name.view());
  bool taken = false;
  ListPicker picker(s, s.state().restart_row);
  switch (picker.Run(source, ' ', {}, cursor, marks)) {
    case PickEnd::kTaken: {
      // The first mark is the choice. With marks 0, 0, 1 the distance is 2, so the index is 3 and
      // the name is names[2]. Taking the position instead of searching by name keeps elements of
      // equal name apart.
      const auto it = std::find(marks.begin(), marks.end(), uint8_t{1});
      const int i = static_cast<int>(it - marks.begin()) + 1;
      name.set(names[static_cast<std::size_t>(i - 1)]);
      index = static_cast<int16_t>(i);
      in_service = ElementInService(net, kind, i);
      if (show) WriteField(s, name);
      taken = true;
      break;
    }
    case PickEnd::kLeft:
      RestoreOld(s, net, kind, old_name, show, name, index, in_service, 4);
      break;
    // Nothing to choose from: name, index and in_service stay as they came in.
    case PickEnd::kEmpty: break;
  }
  picker.PutBack();
  s.state().window_col = saved_col;
  s.mouse() = saved_mouse;
  return taken;
}

int CheckTypedName(Screen& s, Network& net, char kind, const Name9& old_name, bool show,
                   Name9& name, int16_t& index, bool& in_service) {
  // An empty field is a valid answer; index and in_service are not touched.
  if (name.blank()) return kSelectAccepted;
  index = static_cast<int16_t>(FindIn(ElementNames(net, kind), name.view()));
  if (index > 0) {
    in_service = ElementInService(net, kind, index);
    return kSelectAccepted;
  }
  std::string q = "neexistujici ";
  q += KindWord(kind);
  q += ", opakovat zadani Ano/Ne";
  // Both answers put the old name back. 'A' asks the caller for another try with exit code 4; 'N'
  // sets the warning mark and gives up with 5.
  if (s.ChoicePrompt(q, "AN") == 'A') {
    RestoreOld(s, net, kind, old_name, show, name, index, in_service, 4);
    return kSelectRetry;
  }
  net.c.warning_mark = 'A';
  RestoreOld(s, net, kind, old_name, show, name, index, in_service, 5);
  return kSelectGiveUp;
}

}  // namespace

// Entry 0 holds element 1, so a position in the list plus one is the index in the network.
std::vector<std::string> ElementNames(const Network& net, char kind) {
  std::vector<std::string> v;
  const int n = Count(net, kind);
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) v.push_back(NameOf(net, kind, i).str());
  return v;
}

bool ElementInService(const Network& net, char kind, int index) {
  if (index < 1 || index > Count(net, kind)) return false;
  if (IsType(kind)) return true;
  // Any state but isolated counts here, while ElementStates wants kNodeConnected.
  if (IsNode(kind)) return net.node(index).state != kNodeIsolated;
  int stav = 0, saved = 0;
  BranchStates(net, kind, index, &stav, &saved);
  return stav > 0;
}

// The manual view also shows as on what is off now but was not switched off by hand: a node with
// auto_isolated set, or a branch with STAV 0 and a saved state above 0. Types are on in both
// views.
std::vector<uint8_t> ElementStates(const Network& net, char kind, bool manual_view) {
  const int n = Count(net, kind);
  std::vector<uint8_t> v(static_cast<std::size_t>(n), 1);
  if (IsType(kind)) return v;
  for (int i = 1; i <= n; ++i) {
    bool on;
    if (IsNode(kind)) {
      const Node& node = net.node(i);
      on = node.state == kNodeConnected || (manual_view && node.auto_isolated);
    } else {
      int stav = 0, saved = 0;
      BranchStates(net, kind, i, &stav, &saved);
      on = stav > 0 || (manual_view && saved > 0);
    }
    v[static_cast<std::size_t>(i - 1)] = on ? 1 : 0;
  }
  return v;
}

void SelectionTitle(Screen& s, int row, char kind, bool manual_view) {
  const ScreenState& st = s.state();
  s.ClearRegion(0, row, 0, row, st.right_col);
  std::string title = "VYBER EXISTUJICIHO ";
  title += KindTitle(kind);
  std::size_t view_at = std::string::npos;
  const char* view = manual_view ? "manualne" : "vsechny";
  if (!IsType(kind)) {
    title += " ; FK3=";
    // Both view names are in the title and the one in force is written over it in other colours.
    // For nodes the text up to "FK3=" has 30 characters, so "manualne" starts at 30 and "vsechny"
    // 9 further on, at 39. The whole title has 56, which on a width of 80 starts at column 12.
    view_at = title.size() + (manual_view ? 0 : std::string_view("manualne/").size());
    title += "manualne/vsechny ";
    title += IsNode(kind) ? "izolovane" : "vypnute";
  }
  const int col = std::max(0, (st.screen_width - static_cast<int>(title.size())) / 2);
  s.SetScheme(3);
  s.WriteAt(row, col, title);
  if (view_at != std::string::npos) {
    s.SetScheme(9);
    s.WriteAt(row, col + static_cast<int>(view_at), view);
  }
  s.SetScheme(0);
}

int SelectElement(Screen& screen, Network& net, char kind, const Name9& old_name, bool show,
                  Name9& name, int16_t& index, bool& in_service) {
  FieldSettings& f = screen.field();
  // Exit code 6 with an unchanged field asks for the list. If a mouse is present but not shown,
  // neither branch applies and the name is checked as if typed.
  if (f.exit_code == 6 && !f.changed) {
    const MouseState& m = screen.mouse();
    if (m.present && m.shown) {
      // Set before the list opens, because leaving the list without a choice overwrites it with 4.
      // The result is kSelectAccepted either way, so only the exit code and the name tell the
      // caller.
      f.exit_code = 3;
      ChooseFromList(screen, net, kind, old_name, show, name, index, in_service);
      return kSelectAccepted;
    }
    if (!m.present) {
      f.exit_code = 4;
      ChooseFromList(screen, net, kind, old_name, show, name, index, in_service);
      return kSelectAccepted;
    }
  }
  return CheckTypedName(screen, net, kind, old_name, show, name, index, in_service);
}

bool PickFromElementList(Screen& screen, Network& net, char kind, Name9& name) {
  // A copy, since the list writes into name while the old one is still needed to restore it.
  // Nothing is drawn in the field, but leaving the list still sets the field's exit code to 4.
  const Name9 old_name = name;
  int16_t index = 0;
  bool in_service = false;
  return ChooseFromList(screen, net, kind, old_name, false, name, index, in_service);
}

}  // namespace sitcalc::ui
