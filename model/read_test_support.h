#pragma once
// Test helpers shared by the reader tests: a sink that records every line, a
// way to read fixtures from testdata/, and the data files of every network
// there and in examples/.

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/message.h"
#include "model/network.h"
#include "model/recording_sink.h"

namespace sitcalc::testing_support {

// The readers' tests record the screen and the report; no change log is
// open while a file is read.
struct ReaderSink : testing::RecordingSink {
  ReaderSink() { log_on = false; }

  // The reader's messages: lines with a severity prefix and the "* " state
  // messages, without trailing blanks.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const std::string& l : screen) {
      std::string_view v = l;
      if (v.substr(0, 10) == " ? CHYBA: " || v.substr(0, 10) == " ! CHYBA: " ||
          v.substr(0, 10) == "!! CHYBA: " || v.substr(0, 2) == "* ")
        out.emplace_back(v.substr(0, v.find_last_not_of(' ') + 1));
    }
    return out;
  }
};

inline std::string TestData(std::string_view name) {
  return std::string(SITCALC_TESTDATA) + "/" + std::string(name);
}

// The paths of the *.DAT files in dir, sorted.
inline std::vector<std::string> DataFilesIn(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".DAT") out.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The reference networks and the examples a new user starts from.
inline std::vector<std::string> NetworkFiles() {
  std::vector<std::string> all = DataFilesIn(SITCALC_TESTDATA);
  for (const std::string& f : DataFilesIn(std::string(SITCALC_TESTDATA) + "/../examples"))
    all.push_back(f);
  return all;
}

}  // namespace sitcalc::testing_support
