#pragma once
// A scratch directory for one test: a new directory below gtest's
// ::testing::TempDir() (TEST_TMPDIR, else /tmp) with a name no other test or
// run on the machine has, removed with all it holds when the object goes.
//
//   testing::ScratchDir dir("sitcalc-entry-");
//   WriteSomething(dir / "NET.DAT");

#include <filesystem>
#include <string>
#include <string_view>

namespace sitcalc::testing {

class ScratchDir {
 public:
  // prefix: the start of the directory's name, to tell whose it is; six
  // characters follow that make it unique. parent: where it is made, by
  // default ::testing::TempDir() (a test whose paths must stay short, for
  // a field of fixed width, names /tmp).
  explicit ScratchDir(std::string_view prefix = "sitcalc-", const std::filesystem::path& parent = {});
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace sitcalc::testing
