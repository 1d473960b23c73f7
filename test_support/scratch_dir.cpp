#include "test_support/scratch_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>  // mkdtemp

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace sitcalc::testing {

ScratchDir::ScratchDir(std::string_view prefix, const std::filesystem::path& parent) {
  const std::filesystem::path in = parent.empty() ? std::filesystem::path(::testing::TempDir()) : parent;
  const std::string pattern = (in / (std::string(prefix) + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("no scratch directory " + pattern + ": " + std::strerror(errno));
  path_ = name.data();
}

ScratchDir::~ScratchDir() {
  namespace fs = std::filesystem;
  // A test may have taken the rights away from what it made (and one that
  // failed half-way did not give them back): the owner gets them again,
  // each folder before it is entered.
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto e = fs::recursive_directory_iterator(path_, ec); !ec && e != fs::end(e); e.increment(ec))
    if (!e->is_symlink(ec)) fs::permissions(e->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

}  // namespace sitcalc::testing
