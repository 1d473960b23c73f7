#pragma once
// Menu definitions in their readable text form, and their compilation into
// the binary menu file MENULF.DIR (128-byte records, 16-bit little-endian
// integers, blank-padded texts).
//
// Source syntax, one statement per line, '#' starts a comment:
//
//   file mode M preview P message B F I K border C N
//   menu N set S window TOP LEFT BOTTOM RIGHT description ROW COL WIDTH
//        frame F fill C                        (all on one line)
//     colours frame|entry|hot|highlight|disabled B F I K
//     text ROW COL B F I K "TEXT"
//     entry ROW COL "TE[X]T" "DESCRIPTION" [opens N]
//   end
//   require S CODE...        (each code must be reachable in set S)
//
// The letter in brackets is the entry's hot letter; '_' shows as a blank.
// Colour quadruples are background, foreground, intensity, blink; -1 keeps
// that component.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace menuc {

struct Quad {
  int16_t v[4] = {-1, -1, -1, -1};
  bool operator==(const Quad&) const = default;
};

struct TextLine {
  int16_t row = 0, col = 0;
  Quad colours;
  std::string text;
  int source_line = 0;
  bool operator==(const TextLine& o) const {
    return row == o.row && col == o.col && colours == o.colours && text == o.text;
  }
};

struct Entry {
  int16_t row = 0, col = 0;
  int16_t hot = 0;      // 0-based offset of the hot letter in text
  int16_t submenu = 0;  // 0 = leaf
  std::string text;     // as stored ('_' kept)
  std::string description;
  int source_line = 0;
  char hot_letter() const { return hot >= 0 && hot < int(text.size()) ? text[hot] : ' '; }
  bool operator==(const Entry& o) const {
    return row == o.row && col == o.col && hot == o.hot && submenu == o.submenu &&
           text == o.text && description == o.description;
  }
};

struct Menu {
  int16_t set = 1, number = 0;
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  int16_t desc_row = 0, desc_col = 0, desc_width = 0;
  int16_t frame = 0, fill = 0;
  Quad frame_colours, entry_colours, hot_colours, highlight_colours, disabled_colours;
  std::vector<TextLine> texts;
  std::vector<Entry> entries;
  int source_line = 0;
  bool operator==(const Menu& o) const {
    return set == o.set && number == o.number && top == o.top && left == o.left &&
           bottom == o.bottom && right == o.right && desc_row == o.desc_row &&
           desc_col == o.desc_col && desc_width == o.desc_width && frame == o.frame &&
           fill == o.fill && frame_colours == o.frame_colours &&
           entry_colours == o.entry_colours && hot_colours == o.hot_colours &&
           highlight_colours == o.highlight_colours &&
           disabled_colours == o.disabled_colours && texts == o.texts && entries == o.entries;
  }
};

struct FileHeader {
  int16_t mode = 3;
  int8_t preview = 1;
  Quad message{{1, 7, 0, 0}};
  int16_t border = -1, border_intensity = 0;
  bool operator==(const FileHeader&) const = default;
};

struct Requirement {
  int16_t set = 1;
  std::vector<std::string> codes;
  int source_line = 0;
};

struct MenuSource {
  FileHeader header;
  std::vector<Menu> menus;
  std::vector<Requirement> requirements;
};

inline constexpr int kRecordSize = 128;
inline constexpr int kMaxEntries = 30;
inline constexpr int kMaxMenuNumber = 15;
inline constexpr int kMaxLevels = 5;
inline constexpr int kSaveAreaBytes = 4000;
inline constexpr int kEntryTextWidth = 40;
inline constexpr int kDescriptionWidth = 80;
inline constexpr int kTextLineWidth = 80;
// The smallest screen the program runs on; every window must fit it.
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// Parses the text form. Errors are "LINE: message" texts; on any error the
// result is incomplete and must not be compiled.
MenuSource Parse(std::string_view text, std::vector<std::string>& errors);

// Checks everything the program relies on: ranges, at most 30 entries,
// unique hot letters per menu, submenus that exist, at most 5 levels, the
// save area, and the required codes.
void Check(const MenuSource& src, std::vector<std::string>& errors);

// The binary file.
std::string Encode(const MenuSource& src);

// Reads a binary file back (for listings and round trips). Errors make the
// result incomplete.
MenuSource Decode(std::string_view bytes, std::vector<std::string>& errors);

// The text form of src; Parse(Print(src)) gives src again.
std::string Print(const MenuSource& src);

}  // namespace menuc
