#pragma once
// The menu definition file MENULF.DIR as the program reads it: fixed 128-byte
// records, 16-bit little-endian integers, blank-padded texts.
//
//   record 1            file header (video mode, preview flag, message-line
//                       and border colours)
//   record 2 ...        menu blocks: a header record (33 integers), then T
//                       text-line records, then E entry records (E <= 30)
//
// The whole file is read and checked before the program uses it: a record
// cut short, counts that run past the end, a menu number out of 1..15, a
// submenu that its set does not define or a chain deeper than five levels
// refuse the file with a message naming the record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/fixed_text.h"

namespace sitcalc::ui {

// (background, foreground, intensity, blink); a component outside its range
// (0-7 for the colours, 0-1 for the others), such as -1, keeps what it was.
struct ColourQuad {
  int16_t bg = -1, fg = -1, intensity = -1, blink = -1;
};

struct MenuFileHeader {
  int16_t display_mode = 3;
  int8_t preview = 0;
  ColourQuad message;
  int16_t border = -1, border_intensity = 0;
};

struct MenuTextLine {
  int16_t row = 0, col = 0;  // relative to the window's top-left corner
  ColourQuad colours;
  FixedText<80> text;
};

struct MenuEntry {
  int16_t row = 0, col = 0;  // relative to the window's top-left corner
  int16_t hot = 0;           // 0-based offset of the hot letter in text
  int16_t submenu = 0;       // 0 = leaf, else the menu it opens
  FixedText<40> text;
  FixedText<80> description;
  char hot_letter() const { return text.c[hot]; }
  // Length of the text without trailing blanks.
  int length() const { return static_cast<int>(text.trimmed().size()); }
};

struct MenuBlock {
  int16_t set = 0, number = 0;
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  int16_t desc_row = 0, desc_col = 0, desc_width = 0;
  int16_t frame = 0, fill = 0;
  ColourQuad frame_colours, entry_colours, hot_colours, highlight_colours, disabled_colours;
  std::vector<MenuTextLine> texts;
  std::vector<MenuEntry> entries;
  int record = 0;  // record number of the header
};

inline constexpr int kMenuRecordSize = 128;
inline constexpr int kMenuMaxEntries = 30;
inline constexpr int kMenuMaxNumber = 15;
inline constexpr int kMenuMaxLevels = 5;

class MenuFile {
 public:
  // Reads and checks the bytes of a menu file; false with a message.
  bool Parse(std::string_view bytes, std::string& error);
  // Reads the file at path; false with a message naming the file.
  bool Load(const std::string& path, std::string& error);

  const MenuFileHeader& header() const { return header_; }
  // Menu m of the set (the last block of that number wins), or nullptr.
  const MenuBlock* Find(int set, int menu) const;

 private:
  bool CheckTree(int set, std::string& error) const;

  MenuFileHeader header_;
  std::vector<MenuBlock> blocks_;
};

}  // namespace sitcalc::ui
