// A variant file depends on its network alone: a network read after another
// one (read, computed) is stored byte for byte as when it is the first
// network of the run, before and after its computation - in a batch run and
// through "DV" and "DB" in the interactive program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_compute.h"
#include "app/session.h"
#include "calc/loadflow.h"
#include "calc/params.h"
#include "model/base_data.h"
#include "model/read_test_support.h"
#include "model/variant_file.h"
#include "test_support/ended.h"
#include "test_support/file_text.h"
#include "test_support/headless_program.h"
#include "ui/menu_file.h"
#include "ui/screen.h"
#include "ui/term/headless.h"

namespace sitcalc {
namespace {

namespace fs = std::filesystem;
using testing::FileText;
using testing_support::ReaderSink;

// The network that fills every table: whatever it leaves behind shows in a
// smaller network read after it.
const fs::path kFull = fs::path(SITCALC_TESTDATA) / "capacity" / "PLNA.DAT";

std::string TypeTableFor(const fs::path& base) {
  const fs::path beside = base.parent_path() / "VNTYPY.TAB";
  return fs::exists(beside) ? beside.string() : testing_support::TestData("VNTYPY.TAB");
}

// One batch run: the model and work areas of a process, reading network
// after network.
struct BatchRun {
  std::unique_ptr<Network> net = std::make_unique<Network>();
  std::unique_ptr<LoadFlowWork> work = std::make_unique<LoadFlowWork>();
  ReaderSink sink;

  BatchRun() {
    net->sink = &sink;
    SetComputationDefaults(*net);
  }
  bool ReadAndSave(const fs::path& base, VariantImage& as_read) {
    BaseDataSources src;
    src.base_path = base.string();
    src.type_path = TypeTableFor(base);
    net->c.VERSE = 1;
    const bool read = !ReadBaseData(*net, src).error;
    as_read = EncodeVariant(*net);
    return read;
  }
  VariantImage ComputeAndSave() {
    ComputeBatch(*net, *work);
    return EncodeVariant(*net);
  }
};

TEST(VariantAfterOtherNetwork, EveryNetworkIsStoredAsInARunOfItsOwn) {
  int compared = 0;
  for (const std::string& file : testing_support::NetworkFiles()) {
    SCOPED_TRACE(file);
    BatchRun fresh, after;
    VariantImage fresh_read, after_read, ignored;
    ASSERT_TRUE(after.ReadAndSave(kFull, ignored));
    after.ComputeAndSave();
    const bool reads = fresh.ReadAndSave(file, fresh_read);
    after.ReadAndSave(file, after_read);
    EXPECT_TRUE(after_read == fresh_read) << "as read";
    if (!reads) continue;  // data errors: nothing is computed
    EXPECT_TRUE(after.ComputeAndSave() == fresh.ComputeAndSave()) << "as computed";
    ++compared;
  }
  EXPECT_GE(compared, 20);
}

// ---- "DV" twice in the interactive program -------------------------------------------

using testing::Ended;

class VariantAfterOtherNetworkInSession : public ::testing::Test, public testing::HeadlessProgram {
 protected:
  VariantAfterOtherNetworkInSession() : HeadlessProgram(false, "sitcalc_variant_after_") {}

  // A copy of base with its type table in a folder of its own (the change
  // log is kept beside the base data).
  fs::path Copy(const fs::path& base, const std::string& folder) {
    const fs::path to = dir / folder;
    fs::create_directories(to);
    fs::copy_file(base, to / base.filename());
    fs::copy_file(TypeTableFor(base), to / "VNTYPY.TAB");
    return to / base.filename();
  }

  // A session whose file dialogue chooses the files in turn.
  std::unique_ptr<Session> Start(std::vector<fs::path> bases) {
    auto queue = std::make_shared<std::deque<fs::path>>(bases.begin(), bases.end());
    Phases phases = DefaultPhases();
    phases.select_data_files = [queue](Session&, std::string& b, std::string& types) {
      b = queue->front().string();
      types = (queue->front().parent_path() / "VNTYPY.TAB").string();
      queue->pop_front();
      return true;
    };
    auto s = std::make_unique<Session>(screen, menus, phases);
    s->StartUp();
    return s;
  }

  void Dispatch(Session& s, const char* code, const std::string& keys) {
    con.PushPause(1);  // the load flow's look for Esc finds nothing
    con.PushScript(keys);
    try {
      s.Dispatch(code);
    } catch (const Ended& e) {
      ADD_FAILURE() << code << " ended with " << e.status << "\n" << con.Dump();
    }
    EXPECT_EQ(con.starved(), 0) << code << "\n" << con.Dump();
    EXPECT_EQ(con.pending(), 0u) << code << "\n" << con.Dump();
  }

  // "DB" to path (the name the file is given is stored in it): the file's
  // bytes, and the file removed again.
  std::string Save(Session& s, const std::string& name) {
    const fs::path path = dir / name;
    Dispatch(s, "DB", "{Ctrl+Y}" + path.string() + "{Enter}{Enter}");  // "ZAPSANO: ..."
    std::string bytes = FileText(path.string());
    fs::remove(path);
    return bytes;
  }

  // "DV", "DB", "VZ", "DB": the files saved as read and as computed. The
  // read ends with the pauses of its message pages.
  std::vector<std::string> ReadComputeAndSave(Session& s, const std::string& read_keys) {
    Dispatch(s, "DV", read_keys);
    EXPECT_EQ(s.net().c.error, 0) << con.Dump();
    std::vector<std::string> saved{Save(s, "READ.VAR")};
    Dispatch(s, "VZ", "{Enter}");
    saved.push_back(Save(s, "COMP.VAR"));
    return saved;
  }

};

TEST_F(VariantAfterOtherNetworkInSession, TheSecondNetworkIsSavedAsInAFreshProgram) {
  const fs::path mala = fs::path(SITCALC_TESTDATA) / ".." / "examples" / "MALA.DAT";
  const fs::path full = Copy(kFull, "full"), small = Copy(mala, "small");
  std::vector<std::string> fresh, after;
  {
    auto s = Start({small});
    fresh = ReadComputeAndSave(*s, "{Enter}");
  }
  {
    auto s = Start({full, small});
    ReadComputeAndSave(*s, "{Enter}{Enter}");
    after = ReadComputeAndSave(*s, "{Enter}");
  }
  ASSERT_EQ(fresh.size(), 2u);
  ASSERT_EQ(fresh[0].size(), kVariantFileBytes);
  EXPECT_TRUE(after[0] == fresh[0]) << "saved as read";
  EXPECT_TRUE(after[1] == fresh[1]) << "saved as computed";
}

}  // namespace
}  // namespace sitcalc
