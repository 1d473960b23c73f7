#include "ui/menu_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace sitcalc::ui {

namespace {

// One record of the file; reads never run past the bytes that exist.
class Record {
 public:
  // Records are numbered from 1, so record 3 starts after two record sizes. A number past the end
  // leaves data_ empty, and holds then fails.
  Record(std::string_view bytes, int number) {
    std::size_t start = static_cast<std::size_t>(number - 1) * kMenuRecordSize;
    if (start < bytes.size()) data_ = bytes.substr(start, kMenuRecordSize);
  }
  // Measures the whole record, not what is left after pos_. The read methods do no checking, so
  // call this first with the total to be read.
  bool holds(std::size_t n) const { return data_.size() >= n; }
  int16_t i16() {
    auto lo = static_cast<uint8_t>(data_[pos_]);
    auto hi = static_cast<uint8_t>(data_[pos_ + 1]);
    pos_ += 2;
    // The low byte comes first: bytes 34 12 (hex) give 1234 hex, and FF FF gives -1.
    return static_cast<int16_t>(lo | (hi << 8));
  }
  int8_t i8() { return static_cast<int8_t>(data_[pos_++]); }
  ColourQuad quad() {
    ColourQuad q;
    q.bg = i16();
    q.fg = i16();
    q.intensity = i16();
    q.blink = i16();
    return q;
  }
  template <std::size_t N>
  void text(FixedText<N>& t) {
    t.set(data_.substr(pos_, N));
    pos_ += N;
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

std::string RecordError(int record, const char* what) {
  return "ZAZNAM " + std::to_string(record) + ": " + what;
}

void ReadHeader(Record& r, MenuBlock& m) {
  // The array order is the order of the fields in the record, so it cannot be rearranged freely.
  int16_t* f[] = {&m.set,    &m.number,   &m.top,        &m.left,  &m.bottom, &m.right,
                  &m.desc_row, &m.desc_col, &m.desc_width, &m.frame, &m.fill};
  for (int16_t* p : f) *p = r.i16();
  for (ColourQuad* q : {&m.frame_colours, &m.entry_colours, &m.hot_colours,
                        &m.highlight_colours, &m.disabled_colours})
    *q = r.quad();
}

bool GeometryOk(const MenuBlock& m) {
  // The largest screen is 80 x 60.
  return m.top >= 0 && m.left >= 0 && m.top <= m.bottom && m.left <= m.right &&
         m.bottom < 60 && m.right < 80 && m.desc_width >= 0 && m.desc_width <= 80 &&
         m.desc_row >= 0 && m.desc_row < 60 && m.desc_col >= 0 &&
         m.desc_col + m.desc_width <= 80 && m.frame >= 0 && m.frame <= 4;
}

}  // namespace

bool MenuFile::Parse(std::string_view bytes, std::string& error) {
  // The old blocks go first, so pointers from an earlier Find become invalid. After a failure the
  // blocks read so far remain.
  blocks_.clear();
  Record first(bytes, 1);
  // The reads below take 2 + 2 + 1 + 8 + 2 + 2 = 17 bytes.
  if (!first.holds(17)) {
    error = RecordError(1, "HLAVICKA SOUBORU CHYBI NEBO JE NEUPLNA");
    return false;
  }
  header_.display_mode = first.i16();
  // Read only to step over two bytes that are not kept.
  first.i16();
  header_.preview = first.i8();
  header_.message = first.quad();
  header_.border = first.i16();
  header_.border_intensity = first.i16();

  // Rounded up so that a cut-off last record is counted and then reported as incomplete.
  const int records = static_cast<int>((bytes.size() + kMenuRecordSize - 1) / kMenuRecordSize);
  for (int r = 2; r <= records;) {
    Record h(bytes, r);
    // Eleven numbers (22 bytes), five colour quadruples (40) and the two counts (4) make 66.
    if (!h.holds(66)) return error = RecordError(r, "NEUPLNA HLAVICKA MENU"), false;
    MenuBlock m;
    m.record = r;
    ReadHeader(h, m);
    int t = h.i16(), e = h.i16();
    if (m.number < 1 || m.number > kMenuMaxNumber)
      return error = RecordError(r, "CISLO MENU MIMO 1 AZ 15"), false;
    // The text lines and entries must fit behind the header: at record 2 of 10 they may take 8
    // records at most.
    if (t < 0 || e < 1 || e > kMenuMaxEntries || t + e > records - r)
      return error = RecordError(r, "POCET RADKU TEXTU NEBO POLOZEK MIMO MEZE"), false;
    if (!GeometryOk(m)) return error = RecordError(r, "OKNO MENU MIMO OBRAZOVKU"), false;
    for (int k = 1; k <= t; ++k) {
      Record tr(bytes, r + k);
      if (!tr.holds(92)) return error = RecordError(r + k, "NEUPLNY RADEK TEXTU"), false;
      MenuTextLine line;
      line.row = tr.i16();
      line.col = tr.i16();
      line.colours = tr.quad();
      tr.text(line.text);
      m.texts.push_back(line);
    }
    for (int k = 1; k <= e; ++k) {
      int rec = r + t + k;
      Record er(bytes, rec);
      if (!er.holds(kMenuRecordSize)) return error = RecordError(rec, "NEUPLNA POLOZKA MENU"), false;
      MenuEntry en;
      en.row = er.i16();
      en.col = er.i16();
      en.hot = er.i16();
      en.submenu = er.i16();
      er.text(en.text);
      er.text(en.description);
      if (en.hot < 0 || en.hot >= 40) return error = RecordError(rec, "PISMENO VOLBY MIMO TEXT"), false;
      if (en.submenu < 0 || en.submenu > kMenuMaxNumber)
        return error = RecordError(rec, "CISLO PODMENU MIMO 0 AZ 15"), false;
      m.entries.push_back(en);
    }
    blocks_.push_back(std::move(m));
    // Steps to the next menu header: from record 2 with 1 text line and 3 entries to record 6.
    r += t + e + 1;
  }
  std::set<int> sets;
  for (const MenuBlock& m : blocks_) sets.insert(m.set);
  for (int s : sets)
    if (!CheckTree(s, error)) return false;
  return true;
}

// Every submenu must exist in its set, and no chain from menu 1 may be
// deeper than the five levels the menu can hold (which also rules out loops).
bool MenuFile::CheckTree(int set, std::string& error) const {
  for (const MenuBlock& m : blocks_) {
    if (m.set != set) continue;
    for (const MenuEntry& e : m.entries)
      if (e.submenu > 0 && Find(set, e.submenu) == nullptr) {
        error = RecordError(m.record, "MENU ODKAZUJE NA NEDEFINOVANE PODMENU ") + std::to_string(e.submenu);
        return false;
      }
  }
  // Depth of the deepest chain from every menu, by relaxation over at most
  // 15 menus: a chain longer than 15 must contain a loop.
  int depth[kMenuMaxNumber + 1] = {};
  // Each pass lets depths grow from the submenus up. For the chain 1, 2, 3 the depth of menu 1
  // becomes 1, 2 and then 3, and the fourth pass changes nothing and stops.
  for (int pass = 0; pass <= kMenuMaxNumber + 1; ++pass) {
    bool changed = false;
    for (int n = 1; n <= kMenuMaxNumber; ++n) {
      const MenuBlock* m = Find(set, n);
      if (m == nullptr) continue;
      int d = 1;
      for (const MenuEntry& e : m->entries)
        if (e.submenu > 0) d = std::max(d, 1 + depth[e.submenu]);
      // In a loop the depth would grow on every pass; the cap stops it at a value still far above
      // the five levels allowed.
      if (d > kMenuMaxNumber + 1) d = kMenuMaxNumber + 1;
      if (d != depth[n]) depth[n] = d, changed = true;
    }
    if (!changed) break;
  }
  // A set without menu 1 has depth 0 here and passes.
  if (depth[1] > kMenuMaxLevels) {
    error = "MENU " + std::to_string(set) + ",1: VICE NEZ 5 UROVNI PODMENU";
    return false;
  }
  return true;
}

bool MenuFile::Load(const std::string& path, std::string& error) {
  // Binary mode keeps every byte in place, which the fixed record offsets depend on.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "NELZE OTEVRIT SOUBOR " + path;
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "CHYBA PRI CTENI SOUBORU " + path;
    return false;
  }
  if (!Parse(bytes, error)) {
    // The right side is built before the assignment, so the message from Parse is kept at the end.
    error = "POSKOZENY SOUBOR MENU " + path + ": " + error;
    return false;
  }
  return true;
}

const MenuBlock* MenuFile::Find(int set, int menu) const {
  const MenuBlock* found = nullptr;
  for (const MenuBlock& m : blocks_)
    if (m.set == set && m.number == menu) found = &m;
  return found;
}

}  // namespace sitcalc::ui
