#include "edit/save_dialogs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <string_view>

#include "model/atomic_file.h"
#include "model/data_writer.h"
#include "model/message.h"
#include "model/variant_file.h"

namespace sitcalc::edit {

namespace {

// A message longer than a screen line goes out in pieces broken at blanks:
// the first with the error prefix, the rest indented below it.
void ShowWriteFailure(Network& net, const std::string& error) {
  constexpr std::size_t kWidth = 68;
  std::string_view rest = error;
  bool first = true;
  while (!rest.empty()) {
    std::size_t take = rest.size();
    if (take > kWidth) {
      std::size_t blank = rest.rfind(' ', kWidth);
      take = blank == std::string_view::npos || blank == 0 ? kWidth : blank;
    }
    std::string piece(rest.substr(0, take));
    ShowMessage(net, first ? 1 : 0, kToScreen, first ? piece : "          " + piece);
    rest.remove_prefix(take);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    first = false;
  }
}

// Before any network is read there is nothing to save; says so.
bool NothingToSave(const Network& net, ui::Screen& screen) {
  if (net.c.NUZ > 0) return false;
  screen.MessageBox(" NENI CO ULOZIT: V PAMETI NENI ZADNA SIT ");
  return true;
}

// Something of that name that is not a regular file (a directory, a pipe,
// a device): opening a pipe for writing would wait for a reader with the
// keyboard dead.
bool NotRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

bool AskOutputFile(Network& net, ui::Screen& screen, std::string& path) {
  for (;;) {
    ui::EditResult r =
        screen.MessageLine("VYSTUPNI SOUBOR :", 0, std::span<char>(net.c.output_file.c));
    if (r.key == ui::keys::kEsc) return false;
    // Leading blanks are not part of a file name.
    std::string_view name = net.c.output_file.trimmed();
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (name.empty()) continue;
    path.assign(name);
    if (NotRegularFile(path)) {
      screen.MessageBox(" NENI OBYCEJNY SOUBOR: " + path + " ");
      continue;
    }
    if (!FileExists(path)) return true;
    const char answer = screen.ChoicePrompt("soubor existuje, premazat Ne/Ano", "NA");
    net.c.answer = answer;  // the variant file keeps the last answer
    if (answer == 'A') return true;
  }
}

std::string OfferedName(const Network& net, const std::string& last, std::string_view extension) {
  if (!last.empty()) return last;
  const std::string base(net.c.base_file.trimmed());
  if (base.empty()) return {};
  const std::size_t slash = base.rfind('/');
  const std::size_t dot = base.rfind('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = has_extension ? base.substr(0, dot) : base;
  std::string ext(extension);
  if (has_extension &&
      std::any_of(base.begin() + static_cast<std::ptrdiff_t>(dot), base.end(),
                  [](char ch) { return ch >= 'a' && ch <= 'z'; }))
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::string name = stem + ext;
  return name.size() <= decltype(net.c.output_file)::size() ? name : std::string();
}

namespace {

// The steps both saves share: the name offered and asked for, the file
// written by write, and the write confirmed or its failure shown.
template <typename Write>
bool Save(Network& net, ui::Screen& screen, std::string& last, std::string_view extension,
          Write write) {
  if (NothingToSave(net, screen)) return false;
  net.c.output_file.set(OfferedName(net, last, extension));
  std::string path, error;
  if (!AskOutputFile(net, screen, path)) return false;
  if (!write(path, error)) {
    ShowWriteFailure(net, error);
    return false;
  }
  last = path;
  screen.MessageBox(" ZAPSANO: " + path + " ");
  return true;
}

}  // namespace

bool SaveVariant(Network& net, ui::Screen& screen, std::string& last) {
  return Save(net, screen, last, kVariantExtension, [&](const std::string& path, std::string& error) {
    return SaveVariantFile(net, path, &error) == VariantStatus::kOk;
  });
}

bool WriteFormattedData(Network& net, ui::Screen& screen, std::string& last) {
  return Save(net, screen, last, kDataExtension, [&](const std::string& path, std::string& error) {
    return WriteDataFile(net, path, &error);
  });
}

}  // namespace sitcalc::edit
