// menuc: compiles the menu definitions (text) into MENULF.DIR.
//   menuc SOURCE -o OUTPUT     compile, refusing a source with any fault
//   menuc --list MENULF.DIR    print a binary menu file as source text
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/menuc/menu_source.h"

namespace {

// False when the file cannot be opened or reading breaks off. An empty file counts as read and
// gives an empty string.
bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return !in.bad();
}

// The bytes go to a temporary file beside the target, which rename then puts in place in one step
// on POSIX systems, so a failed write leaves the old output untouched.
bool WriteAtomically(const std::string& path, const std::string& bytes) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show up only now; the stream is therefore
    // tested after it.
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

int Usage() {
  std::cerr << "usage: menuc SOURCE -o MENULF.DIR\n       menuc --list MENULF.DIR\n";
  // Exit statuses follow sysexits.h: 64 usage, 65 bad data, 66 unreadable input, 73 output not
  // created.
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--list") {
    std::string bytes;
    if (!ReadAll(argv[2], bytes)) {
      std::cerr << "menuc: cannot read " << argv[2] << "\n";
      return 66;
    }
    std::vector<std::string> errors;
    menuc::MenuSource src = menuc::Decode(bytes, errors);
    // The listing is printed even when Decode reports errors; those go to stderr and make the
    // status 65.
    std::cout << menuc::Print(src);
    for (auto& e : errors) std::cerr << argv[2] << ": " << e << "\n";
    return errors.empty() ? 0 : 65;
  }
  if (argc != 4 || std::string(argv[2]) != "-o") return Usage();
  std::string text;
  if (!ReadAll(argv[1], text)) {
    std::cerr << "menuc: cannot read " << argv[1] << "\n";
    return 66;
  }
  std::vector<std::string> errors;
  menuc::MenuSource src = menuc::Parse(text, errors);
  if (errors.empty()) menuc::Check(src, errors);
  if (!errors.empty()) {
    for (auto& e : errors) std::cerr << argv[1] << ":" << e << "\n";
    return 65;
  }
  if (!WriteAtomically(argv[3], menuc::Encode(src))) {
    std::cerr << "menuc: cannot write " << argv[3] << "\n";
    return 73;
  }
  return 0;
}
