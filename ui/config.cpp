#include "ui/config.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace sitcalc::ui {

namespace {

constexpr int kLineWidth = 80;
constexpr int kLastLine = 20;

// The numbers of one line, split at blanks, tabs and commas.
std::vector<std::string_view> Fields(std::string_view line) {
  // The views point into the caller's text. Runs of separators count as one, so "1,,2" gives two
  // numbers and a doubled comma cannot skip a value.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  auto sep = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && sep(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !sep(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// from_chars takes no leading plus, hence the strip. Text left over ("3x") or a value beyond 16
// bits (40000) fails.
bool ToInt(std::string_view s, int16_t& v) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ToReal(std::string_view s, double& v) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Converts up to n integers; false when one of them is not an integer.
bool Ints(const std::vector<std::string_view>& f, int16_t* out[], std::size_t n) {
  // Converting into tmp first means a bad number leaves the targets untouched. It has four places,
  // so n must not exceed 4.
  int16_t tmp[4];
  std::size_t k = 0;
  for (; k < n && k < f.size(); ++k)
    if (!ToInt(f[k], tmp[k])) return false;
  for (std::size_t j = 0; j < k; ++j) *out[j] = tmp[j];
  return true;
}

// A colour value outside its range keeps the component as it was.
void MergeQuad(ColourQuad& q, const int16_t v[4], std::size_t n) {
  int16_t* c[4] = {&q.bg, &q.fg, &q.intensity, &q.blink};
  for (std::size_t k = 0; k < n; ++k) {
    int hi = k < 2 ? 7 : 1;
    if (v[k] >= 0 && v[k] <= hi) *c[k] = v[k];
  }
}

bool ApplyLine(int number, const std::vector<std::string_view>& f, ScreenConfig& cfg) {
  switch (number) {
    case 1: {
      int16_t* out[] = {&cfg.display_mode, &cfg.write_method};
      return Ints(f, out, 2);
    }
    case 2: {
      // Held in locals until the whole line is read, so a bad sensitivity does not leave a new
      // mouse_use behind.
      int16_t use = cfg.mouse_use;
      double h = cfg.mouse_h, v = cfg.mouse_v;
      if (f.size() > 0 && !ToInt(f[0], use)) return false;
      // The sensitivities divide the pointer speed: they must be positive.
      if (f.size() > 1 && (!ToReal(f[1], h) || h <= 0)) return false;
      if (f.size() > 2 && (!ToReal(f[2], v) || v <= 0)) return false;
      cfg.mouse_use = use, cfg.mouse_h = h, cfg.mouse_v = v;
      return true;
    }
    case 3: {
      int16_t* out[] = {&cfg.border, &cfg.border_second};
      return Ints(f, out, 2);
    }
    default: {
      int16_t v[4];
      int16_t* out[] = {&v[0], &v[1], &v[2], &v[3]};
      if (!Ints(f, out, 4)) return false;
      std::size_t n = std::min<std::size_t>(4, f.size());
      MergeQuad(number == 4 ? cfg.message : cfg.schemes[number - 5], v, n);
      return true;
    }
  }
}

}  // namespace

ConfigResult ParseConfig(std::string_view text, ScreenConfig& cfg) {
  ConfigResult result;
  result.found = true;
  // file_line counts every line for the error report, number only those with values: after a
  // comment and a blank line, the third line is file_line 3 but number 1.
  int file_line = 0, number = 0;
  std::size_t pos = 0;
  while (pos < text.size() && number < kLastLine) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++file_line;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, kLineWidth);
    // The star counts only in the first column; after a leading blank it becomes a field that is
    // not a number and ends the reading.
    if (!line.empty() && line[0] == '*') continue;
    std::vector<std::string_view> f = Fields(line);
    if (f.empty()) continue;
    if (!ApplyLine(++number, f, cfg)) {
      result.bad_line = file_line;
      result.bad_text = std::string(line);
      break;
    }
  }
  return result;
}

ConfigResult LoadConfig(const std::string& path, ScreenConfig& cfg) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return {};
  return ParseConfig(text, cfg);
}

std::string InstalledDataDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  // readlink adds no terminator, so the length has to be passed.
  std::string exe(buf, static_cast<std::size_t>(n));
  std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  return exe.substr(0, slash) + "/../share/sitcalc";
}

// Folder order outranks spelling: a match differing only in case in an earlier folder beats an
// exact one in a later folder.
std::string FindDataFileIn(std::string_view name, const std::vector<std::string>& dirs) {
  std::string wanted(name);
  for (const std::string& dir : dirs) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) continue;
    std::string hit;
    while (dirent* e = readdir(d)) {
      if (strcasecmp(e->d_name, wanted.c_str()) == 0) {
        // An exact match wins over a case-insensitive one.
        if (hit.empty() || wanted == e->d_name) hit = e->d_name;
      }
    }
    closedir(d);
    if (!hit.empty()) return dir == "." ? hit : dir + "/" + hit;
  }
  return "";
}

std::string FindDataFile(std::string_view name, std::vector<std::string>& searched) {
  searched.clear();
  char cwd[4096];
  searched.push_back(getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string("."));
  std::string installed = InstalledDataDir();
  if (!installed.empty()) {
    char real[4096];
    searched.push_back(realpath(installed.c_str(), real) != nullptr ? std::string(real) : installed);
  }
  // The search uses "." rather than the full name put into searched, so a hit in the working
  // directory comes back as a bare file name.
  std::vector<std::string> dirs = {"."};
  if (!installed.empty()) dirs.push_back(installed);
  std::string found = FindDataFileIn(name, dirs);
  return found;
}

}  // namespace sitcalc::ui

#include "ui/screen.h"

namespace sitcalc::ui {

int RowsForMode(int mode) {
  if (mode < 0) return 25;
  // 80 to 82 become 20 to 22, so mode 82 gives 60 rows, while 83 ends as 23 and gives 0.
  if (mode >= 80) mode -= 60;
  switch (mode) {
    case 2:
    case 3:
    case 7: return 25;
    case 20: return 30;
    case 21: return 43;
    case 22: return 60;
    default: return 0;
  }
}

bool MonochromeMode(int mode) { return mode == 2 || mode == 7; }

void ApplyScreenConfig(ui::Screen& screen, const ScreenConfig& cfg, bool monochrome) {
  screen.Layout();
  ui::ScreenState& st = screen.state();
  st.display_mode = static_cast<int16_t>(cfg.display_mode >= 80 ? cfg.display_mode - 60 : cfg.display_mode);
  st.monochrome = monochrome;
  auto merge = [](ui::Colours& c, const ColourQuad& q) {
    if (q.bg >= 0 && q.bg <= 7) c.background = static_cast<int8_t>(q.bg);
    if (q.fg >= 0 && q.fg <= 7) c.foreground = static_cast<int8_t>(q.fg);
    if (q.intensity >= 0 && q.intensity <= 1) c.intensity = static_cast<int8_t>(q.intensity);
    if (q.blink >= 0 && q.blink <= 1) c.blink = static_cast<int8_t>(q.blink);
  };
  merge(st.message_scheme, cfg.message);
  for (int k = 0; k < kConfigSchemes; ++k) merge(st.scheme[k + 1], cfg.schemes[k]);
  screen.UseMouse(cfg.mouse_use == 1);
  // 80-column modes: 8 x 8 pointer units per cell.
  screen.mouse().cell_width = 8;
  screen.mouse().cell_height = 8;
  screen.SetScheme(1);
}

}  // namespace sitcalc::ui
