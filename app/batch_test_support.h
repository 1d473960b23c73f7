#pragma once
// Pieces shared by the tests that run the batch program: the run itself
// from a list of arguments, and a scratch directory holding copies of
// testdata files that is the working directory while a test runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/batch.h"
#include "calc/compute.h"
#include "test_support/scratch_dir.h"

namespace sitcalc::testing {

// How a batch computation ended, for the tests that compare two runs: 0
// the load flow converged, 1 the data or the structure stopped it before
// the load flow, 2 the load flow ran and failed.
inline int EndOf(const ComputeResult& r) {
  return r.computed() ? 0 : r.stopped_before_load_flow() ? 1 : 2;
}

// RunBatch on "sitcalc" followed by args.
inline int RunBatchWith(std::vector<std::string> args) {
  args.insert(args.begin(), "sitcalc");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return RunBatch(static_cast<int>(argv.size()), argv.data());
}

// The lines of a text file.
inline std::vector<std::string> FileLines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A test fixture whose SetUp calls Enter: a scratch directory of the test's
// own (its name starts with the prefix) gets copies of the files and becomes
// the working directory; TearDown goes back and removes it.
class ScratchDirectoryTest : public ::testing::Test {
 protected:
  void Enter(const std::string& prefix, std::initializer_list<const char*> files) {
    namespace fs = std::filesystem;
    scratch_.emplace(prefix);
    dir_ = scratch_->path();
    for (const char* f : files)
      fs::copy_file(std::string(SITCALC_TESTDATA) + "/" + f, dir_ / f,
                    fs::copy_options::overwrite_existing);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    if (!old_.empty()) std::filesystem::current_path(old_);
    scratch_.reset();
  }
  static int Run(std::vector<std::string> args) { return RunBatchWith(std::move(args)); }
  static std::vector<std::string> Lines(const std::filesystem::path& p) { return FileLines(p); }

  std::optional<ScratchDir> scratch_;
  std::filesystem::path dir_, old_;
};

}  // namespace sitcalc::testing
