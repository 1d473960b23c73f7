// A network read and computed by a batch run is saved as the same bytes as
// the variant files kept in testdata/variant/computed, working slots of the
// control block included: the ends of the branch last read or walked (a
// dropped record's, a three-winding transformer's fictitious node), the last
// answer of the check, the letter of the last record read, the printed line
// counter, and the screen rows a batch run never sets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/batch_test_support.h"
#include "test_support/file_text.h"

namespace sitcalc {
namespace {

using testing::FileBytes;

class SavedVariant : public testing::ScratchDirectoryTest {};

TEST_F(SavedVariant, ReadAndComputedNetworksGiveTheKeptBytes) {
  Enter("sitcalc-saved-variant-",
        {"ODPOJ.DAT", "RADIAL22.DAT", "TROJVIN.DAT", "BAD_TYP.DAT", "VNTYPY.TAB"});
  // BAD_TYP leaves a record out (exit status 3) and is computed all the same.
  const struct {
    const char* name;
    int status;
  } cases[] = {{"ODPOJ", 0}, {"RADIAL22", 0}, {"TROJVIN", 0}, {"BAD_TYP", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = c.name;
    ASSERT_EQ(Run({"--batch", base + ".DAT", "--types", "VNTYPY.TAB", "--report", base + ".TXT",
                   "--save-variant", base + ".VAR"}),
              c.status);
    const auto saved = FileBytes(base + ".VAR");
    const auto kept = FileBytes(std::string(SITCALC_TESTDATA) + "/variant/computed/" + base + ".VAR");
    ASSERT_EQ(saved.size(), 10951u);
    EXPECT_TRUE(saved == kept);
  }
}

}  // namespace
}  // namespace sitcalc
