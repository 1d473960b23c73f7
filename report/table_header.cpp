// TableHeader: the title and column headings of every report table, page
// breaks on printer and file, and the pager on the screen.
#include <cstring>

#include "model/format.h"
#include "report/channel.h"
#include "ui/screen.h"
#include "ui/select_element.h"

namespace sitcalc {

namespace {

// Appends the pieces of one heading line.
class LineBuilder {
 public:
  // Naming a line is enough to make it part of the header, because last_line grows to the highest
  // index used. Text goes on from the line's current length, so a second builder for the same line
  // appends to it.
  LineBuilder(HeaderBlock& h, const Network& net, int line) : h_(h), net_(net), i_(line) {
    if (line > h.last_line) h.last_line = line;
  }
  LineBuilder& operator()(std::string_view s) {
    for (char c : s) put(c);
    return *this;
  }
  // Zero or a negative count appends nothing.
  LineBuilder& blanks(int n) {
    while (n-- > 0) put(' ');
    return *this;
  }
  // The filler comes from the network's control block, so the columns after it move with its
  // contents.
  LineBuilder& F() { return (*this)(net_.c.heading_filler.view()); }
  // Appends the one-character unit prefix: with 'M' the pieces "P-", J() and "W" read P-MW.
  LineBuilder& J() {
    put(net_.c.JEDV);
    return *this;
  }
  // The view takes exactly w characters from buf, so w must not exceed 16.
  LineBuilder& Int(int w, long long v) {
    char buf[16];
    FormatInt(buf, w, v);
    return (*this)(std::string_view(buf, static_cast<std::size_t>(w)));
  }
  // As with Int, the field must fit its buffer, here 32 characters.
  LineBuilder& Fixed(int w, int d, double v) {
    char buf[32];
    FormatFixed(buf, w, d, v);
    return (*this)(std::string_view(buf, static_cast<std::size_t>(w)));
  }
  // The blank lines are only noted here. OutputHeaderLines writes them on printer and file, but
  // not on the screen.
  LineBuilder& after(int blank_lines) {
    h_.blanks_after[i_] = static_cast<int8_t>(blank_lines);
    return *this;
  }
  LineBuilder& colour(int c) {
    h_.colour[i_] = static_cast<int8_t>(c);
    return *this;
  }

 private:
  // Characters beyond kWidth are dropped silently, so a long filler cuts the heading on the right
  // and never overruns the row.
  void put(char c) {
    if (h_.length[i_] < HeaderBlock::kWidth) h_.text[i_][h_.length[i_]++] = c;
  }
  HeaderBlock& h_;
  const Network& net_;
  int i_;
};

// These values mark the header lines and are also passed to SetScheme as screen scheme numbers.
constexpr int kTitle = 3, kHeading = 1;

void Title(HeaderBlock& h, const Network& net, int blanks, std::string_view a, std::string_view b) {
  LineBuilder(h, net, 0).blanks(blanks)(a)(b).after(1).colour(kTitle);
}

// Besides the text, this sets what paging relies on: lines_per_element says how much room the next
// element needs, and an element_count of zero suppresses the header. Setting first_heading to 1
// keeps the title off continuation pages.
void ResultsHeader(HeaderBlock& h, const Network& net, char table, bool wide) {
  auto L = [&](int i) { return LineBuilder(h, net, i).colour(kHeading); };
  h.first_heading = 1;
  switch (table) {
    case 'U':
      Title(h, net, 22, "VYSLEDNE HODNOTY ", "UZLU");
      if (!wide) {
        L(1)(" UZEL").F()("OBL")("  UJMN-kV      U-kV      FAZE      PDOD")("      PODB");
        L(2).blanks(10).F()("EZAD-PH      U-PH").blanks(16)("QDOD      QODB")("     QKOMP");
      } else {
        L(1)(" UZEL").F()("OBL")("  UJMN-kV   EZAD-PH      U-PH     ")(" U-kV      FAZE   PDOD-").J()
            ("W QDOD-").J()("VAr   PODB-").J()("W ")("QODB-").J()("VAr   QK-").J()("VAr");
      }
      h.lines_per_element = wide ? 1 : 2;
      h.element_count = net.c.NUZ;
      break;
    case 'V':
      Title(h, net, 22, "VYSLEDNE HODNOTY ", "VEDENI");
      if (!wide) {
        L(1)(" VEDENI").F()("UZEL").F()("OBL")("   U-kV FAZE    P-").J()("W  Q-").J()("VAr")
            ("  I-A PZ/QK IM%");
      } else {
        L(1)(" VEDENI").F()("ZACATEK").F().blanks(26)("KONEC").F();
        L(2).blanks(7).F()("UZEL").F()("OBL")("     P-").J()("W")("  Q-").J()("VAr   I-A   UZEL").F()
            ("OBL")("     P-").J()("W")("  Q-").J()("VAr   I-A  PZ-").J()("W C-").J()("VAr IM%");
      }
      // Data lines are counted here, not heading lines. The wide layout has two heading lines but
      // puts both ends of a branch on one data line, and the narrow one does the opposite.
      h.lines_per_element = wide ? 1 : 2;
      h.element_count = net.c.NVED;
      break;
    case 'T':
      Title(h, net, 22, "VYSLEDNE HODNOTY ", "2-VINUTOVYCH TRAF");
      if (!wide) {
        L(1)(" TRAFO ").F()("UZEL").F()("OBL")("   U-kV FAZE    P-").J()("W  Q-").J()
            ("VAr  I-A P0/PZ IM%");
      } else {
        L(1)(" TRAFO ").F()("ZACATEK").F().blanks(26)("KONEC");
        L(2).blanks(7).F()("UZEL").F()("OBL")("     P-").J()("W")("  Q-").J()("VAr   I-A   UZEL").F()
            ("OBL")("     P-").J()("W")("  Q-").J()("VAr   I-A  PZ-").J()("W")("  P0-").J()("W IM%");
      }
      h.lines_per_element = wide ? 1 : 2;
      h.element_count = net.c.NT2;
      break;
    case '3':
      Title(h, net, 22, "VYSLEDNE HODNOTY ", "3-VINUTOVYCH TRAF");
      L(1)(" TRAFO ").F()("UZEL").F()("OBL")("   U-kV FAZE    P-").J()("W  Q-").J()("VAr  I-A P0/PZ IM%");
      // Three lines are reserved per transformer whatever the width, as this table has no wide
      // form.
      h.lines_per_element = 3;
      h.element_count = net.c.NT3;
      break;
    case 'P':
      Title(h, net, 24, "PREHLED HODNOT UZLU/VETVI", "");
      L(1)(" UZEL").F()("OBL").F().blanks(12)("EZAD    U-kV    FAZE    PBIL    QBIL");
      L(2)("   VETEV ").F()("UZEL").F()("OBL").blanks(28)("PTOK    QTOK");
      h.lines_per_element = 2;
      h.element_count = net.c.NUZ;
      break;
    default:
      break;
  }
}

void ProtocolHeader(HeaderBlock& h, const Network& net, int iteration) {
  // Headings at the fullest trace level; 4 + n (with the matrix print) traces as 3.
  if (net.c.NTM < 3) return;
  auto L = [&](int i) { return LineBuilder(h, net, i).colour(kHeading); };
  // There is no separate title here, so a continuation page repeats both lines, including the
  // iteration number.
  h.first_heading = 0;
  L(0)(" IT").F().Int(2, iteration).blanks(12)("EUZLU    PUZLU     PDOD")("     PODB").blanks(16)("DP");
  L(1)("     CISUZ").F()("  TYP  DUZLU    QUZLU")("     QDOD     QODB    QKOMP       DQ");
  h.lines_per_element = 2;
  h.element_count = net.c.NNODES;
}

// The outage screening table: one line per outage, the columns of the
// data lines of report/outages_report.cpp.
void OutagesHeader(HeaderBlock& h, const Network& net, bool wide) {
  Title(h, net, 22, "KONTROLA VYPADKU PRVKU (N-1)", "");
  h.first_heading = 1;
  LineBuilder l = LineBuilder(h, net, 1).colour(kHeading);
  if (wide) {
    l(" PRVEK     DRUH   VYSLEDEK      IT IZOL ZTR.P-").J()("W ZTR.Q-").J()("VAr DOD.P-").J()("W");
    l("  U-MIN UZEL       U-MAX UZEL      MAX-I% VETEV     PRET MIMO");
  } else {
    l(" PRVEK     DRUH   VYSLEDEK    ZTR.").J()("W DOD.").J()("W");
    l(" U-MIN UZEL     MAX-I% VETEV    PR/MI");
  }
  h.lines_per_element = 1;
  h.element_count = net.c.NVED + net.c.NT2 + net.c.NT3;
}

// Letter 'T' marks transformers given by impedances, and any other letter counts as nameplate
// data. The two kinds have separate input tables, so each needs its own count.
int CountTrafo2(const Network& net, bool impedance) {
  int n = 0;
  for (int i = 1; i <= net.c.NT2 && i <= kMaxTrafo2; ++i)
    if ((net.trafo2(i).letter == 'T') == impedance) ++n;
  return n;
}

void InputDataHeader(HeaderBlock& h, const Network& net, char table, bool wide) {
  auto L = [&](int i) { return LineBuilder(h, net, i).colour(kHeading); };
  auto Part = [&](std::string_view what) {
    LineBuilder(h, net, 0).blanks(18)("PRETISK HODNOT ")(what).after(1).colour(kTitle);
  };
  h.first_heading = 1;
  const ControlBlock& c = net.c;
  switch (table) {
    case 'U': {
      LineBuilder(h, net, 0).blanks(12)("P R E T I S K    V S T U P N I C H   D A T").after(3).colour(kTitle);
      LineBuilder(h, net, 1)(" UZLU MEZI PEUZ  VED MEZI TRAF 3V-T  VVT   SR")("  NGN  NMT  OBL  SLACK").colour(kTitle);
      LineBuilder counts(h, net, 2);
      counts.colour(kHeading).after(2);
      for (int v : {c.NUZ, c.conn_counts[0], c.NAP, c.NVED, c.work2, c.NT2, c.NT3, c.NTW, c.NSR, c.NGN,
                    c.NMT, c.NOBL})
        counts.Int(5, v);
      counts.blanks(2)(c.ref_name.view());
      LineBuilder(h, net, 3)("  EDP-").J()("W EDQ-").J()("VA  EDS-").J()("W    EPSU KPU KQU").colour(kTitle);
      LineBuilder(h, net, 4).Fixed(8, 3, c.EDP).Fixed(8, 3, c.EDQ).Fixed(8, 3, c.EDS).Fixed(8, 3, c.EPSU)
          .Fixed(4, 1, c.RKP).Fixed(4, 1, c.RKQ).after(2).colour(kHeading);
      LineBuilder(h, net, 5).blanks(18)("PRETISK HODNOT ")("UZLU").after(1).colour(kTitle);
      L(6)(" UZEL").F()("OBL")("  UJMEN  EZAD   PDOD   QDOD")("   PODB   QODB  QKOM  QMIN  KP  KQ");
      // Continuation pages repeat only the column headings, without the general data.
      h.first_heading = 6;
      h.lines_per_element = 1;
      h.element_count = c.NUZ;
      break;
    }
    case 'V':
      Part("VEDENI");
      if (!wide) L(1)(" VEDENI").F()(" UZEL").F()("OBL")("    DELKA  R-OHM  X-OHM  B-MIS IMAX");
      else
        L(1)(" VEDENI").F()("UZEL").F()("OBL")(" UZEL").F()("OBL")(" TYP   ").F()
            ("   DELKA  R-OHM  X-OHM  B-MIS IMAX");
      h.lines_per_element = wide ? 1 : 2;
      h.element_count = c.NVED;
      break;
    case 'T':
      Part("OHMICKY ZADANYCH TRAF");
      if (!wide) L(1)(" TRAFO ").F()(" UZEL").F()("OBL")("   R-OHM  X-OHM  Z0-kW PREVOD IMAX SPOJ");
      else
        L(1)(" TRAFO ").F()("UZEL").F()("OBL")(" UZEL").F()("OBL")(" TYP   ").F()
            ("  R-OHM  X-OHM  Z0-kW PREVOD IMAX SPOJ");
      h.lines_per_element = wide ? 1 : 2;
      // Only this kind is counted, so a network with nameplate transformers alone gets no header
      // for this table.
      h.element_count = CountTrafo2(net, true);
      break;
    case 't':
    case '3':
      Part(table == 't' ? "STITKOVE ZADANYCH TRAF" : "3-VINUTOVYCH TRAF");
      L(1)(" TRAFO ").F()("UZEL").F()("OBL")("   S-").J()("VA  Un-kV   ek-%")("  Pk-kW   In-A   N/dE  P0/I0   SPOJ");
      h.lines_per_element = table == 't' ? 2 : 3;
      h.element_count = table == 't' ? CountTrafo2(net, false) : c.NT3;
      break;
    default:
      break;
  }
}

ElementKind KindOfTable(char table) {
  switch (table) {
    case 'V': return ElementKind::Line;
    case 'T':
    case 't': return ElementKind::Trafo2;
    case '3': return ElementKind::Trafo3;
    // Node tables, including the overview 'P', end up here.
    default: return ElementKind::Node;
  }
}

bool SwitchedOff(const Network& net, char table, int index) {
  switch (KindOfTable(table)) {
    case ElementKind::Line: return net.line(index).STAV == 0;
    case ElementKind::Trafo2: return net.trafo2(index).STAV == 0;
    case ElementKind::Trafo3: return net.trafo3(index).STAV == 0;
    // A node joined into another one has a different state and does not count as switched off.
    case ElementKind::Node: return net.node(index).state == kNodeIsolated;
  }
  return false;
}

}  // namespace

void ReportChannel::ComposeHeader(char report_kind, char table_kind) {
  switch (report_kind) {
    case 'V': ResultsHeader(header_, net_, table_kind, wide()); break;
    case 'M': ProtocolHeader(header_, net_, iteration); break;
    case 'D': InputDataHeader(header_, net_, table_kind, wide()); break;
    case 'N': OutagesHeader(header_, net_, wide()); break;
    default: break;
  }
  // At least one blank line separates the header from the data on paper. A larger value set by the
  // builder is kept.
  if (header_.last_line >= 0 && header_.blanks_after[header_.last_line] < 1)
    header_.blanks_after[header_.last_line] = 1;
}

// On the screen only the lines themselves are written, and width stays unchanged. On paper width
// grows to the longest line but never shrinks, so the caller has to set its starting value.
void ReportChannel::OutputHeaderLines(int from, int16_t& width) {
  if (is_screen()) {
    for (int i = from; i <= header_.last_line; ++i) {
      if (header_.colour[i] == kHeading) screen_->SetScheme(kHeading);
      WriteScreenLine(header_.line(i));
      // The title scheme is restored after each heading line, because the other lines rely on it
      // being active.
      if (header_.colour[i] == kHeading) screen_->SetScheme(kTitle);
    }
    return;
  }
  PageStart();
  for (int i = from; i <= header_.last_line; ++i) {
    std::string_view text = header_.line(i);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    WriteRecord(text);
    // The count includes page start and blank lines. A title and one heading line, each followed
    // by a blank line, give 1 + 2 + 2 = 5.
    ++line_count();
    if (static_cast<int>(text.size()) > width) width = static_cast<int16_t>(text.size());
    for (int k = 0; k < header_.blanks_after[i]; ++k) {
      WriteRecord(" ");
      ++line_count();
    }
  }
}

// Both forms count as one line, so page lengths agree with and without page breaks.
void ReportChannel::PageStart() {
  if (is_screen()) return;
  if (page_control_ == '\n') WriteRecord("");  // no page breaks: an empty line
  else WriteRecord(std::string_view(&page_control_, 1));
  ++line_count();
}

// A line count of zero means a new table: the header is composed and written in full. Later calls
// only check for room and repeat the headings. The result is 0 to go on, or on the screen the
// pager's 1 for a chosen element and 2 for stop.
int ReportChannel::Header(int mode, char report_kind, char table_kind, bool& paging, int16_t& width) {
  bool screen = is_screen() && screen_ != nullptr;
  if (line_count() == 0) {
    header_.Clear();
    if (screen) {
      screen_->ClearWindow(kHeading);
      screen_->SetScheme(kTitle);
    }
    ComposeHeader(report_kind, table_kind);
    line_count() = 0;
    if (screen) screen_->state().window_row = 0;
    width = 1;
    if (header_.element_count != 0) OutputHeaderLines(0, width);
    if (screen) {
      screen_->SetScheme(kHeading);
      // Screen output advances window_row rather than the line count, so the count is taken over
      // afterwards.
      line_count() = screen_->state().window_row;
    }
    return 0;
  }
  if (header_.element_count == 0) return 0;
  if (!screen) {
    if (net_.c.NRS >= 1 && mode >= 1 && line_count() >= net_.c.NRS - header_.lines_per_element + 1) {
      line_count() = 0;
      width = 0;
      OutputHeaderLines(header_.first_heading, width);
    }
    return 0;
  }
  return Pager(mode, table_kind, paging);
}

void ReportChannel::NextScreenPage(int16_t& width) {
  screen_->ClearWindow(kHeading);
  screen_->SetScheme(kTitle);
  // The row has to be zero before the headings are written, since the line count is then read back
  // from it.
  screen_->state().window_row = 0;
  OutputHeaderLines(header_.first_heading, width);
  line_count() = screen_->state().window_row;
  screen_->SetScheme(kHeading);
}

// FK4: the element list. 0 chosen (last_name set), 1 back to the prompt.
int ReportChannel::PagerPick(char table_kind) {
  for (;;) {
    // Working on a copy leaves last_name_ unchanged when the list is left without a choice.
    Name9 name = last_name_;
    // An installed callback replaces the built-in list. Any nonzero result from either one leads
    // back to the prompt.
    int r = pick_element_ ? pick_element_(table_kind, name) : ListElements(table_kind, name);
    if (r != 0) return 1;
    int index = FindName(net_, KindOfTable(table_kind), name.view());
    // Switched-off elements are refused unless they are printed, because the report would never
    // reach the chosen one. The index test keeps a failed lookup out of SwitchedOff, which needs a
    // valid number.
    if (index > 0 && SwitchedOff(net_, table_kind, index) && !print_switched_off_) {
      screen_->Notice("VYPNUTE PRVKY SE NEZOBRAZUJI, OPAKUJTE VYBER", 15);
      continue;
    }
    last_name_ = name;
    return 0;
  }
}

// The element list of the table's kind on the screen (the overview lists
// its nodes): 0 an element was taken, 2 the list was left.
int ReportChannel::ListElements(char table_kind, Name9& name) {
  // The list has no kinds of its own for 'P' and 't', so they are mapped to nodes and two-winding
  // transformers.
  const char kind = table_kind == 'P' ? 'U' : table_kind == 't' ? 'T' : table_kind;
  return ui::PickFromElementList(*screen_, net_, kind, name) ? 0 : 2;
}

int ReportChannel::Pager(int mode, char table_kind, bool& paging) {
  const ui::ScreenState& st = screen_->state();
  if (!paging) return 0;
  // With the message row at 24 and two lines per element the prompt appears from 23 on. A negative
  // mode prompts regardless of the room left.
  if (!(line_count() >= st.message_row - header_.lines_per_element + 1 || mode < 0)) return 0;
  int16_t width = 1;
  for (;;) {
    char field[9];
    // The field is blanked on each pass so that a rejected name does not remain in it.
    std::memset(field, ' ', sizeof field);
    ui::EditResult r = screen_->MessageLine("ENTER=dalsi/FK4=vyber/ESC=konec/ JMENO :", 0, field);
    if (term::Is(r.key, ui::keys::kF4)) {
      if (PagerPick(table_kind) != 0) continue;
      // Clearing paging stops further prompts until the caller sets it again, so the report can
      // run on to the element in last_name_.
      paging = false;
      NextScreenPage(width);
      return 1;
    }
    if (term::Is(r.key, ui::keys::kEsc)) {
      paging = false;
      return 2;
    }
    Name9 typed(std::string_view(field, sizeof field));
    // This happens before the name is checked, so after an unknown name the F4 list is handed that
    // name.
    last_name_ = typed;
    if (typed.blank()) {
      // ENTER ends the output when mode is negative, and otherwise moves on to the next page with
      // paging still on.
      if (mode < 0) return 2;
      NextScreenPage(width);
      return 0;
    }
    if (FindName(net_, KindOfTable(table_kind), typed.view()) == 0) {
      screen_->Notice("PRVEK NEEXISTUJE", 15);
      continue;
    }
    paging = false;
    NextScreenPage(width);
    return 1;
  }
}

}  // namespace sitcalc
