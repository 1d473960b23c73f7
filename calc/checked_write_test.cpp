// A network as the connectivity check leaves it (branches switched off with
// their saved state, fictitious nodes, automatically isolated nodes) is
// written as formatted data and read and checked again: the same model.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "calc/connectivity.h"
#include "model/base_data.h"
#include "model/data_writer.h"
#include "model/message.h"
#include "model/recording_sink.h"
#include "model/variant_file.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

std::unique_ptr<Network> ReadAndCheck(const std::string& base, testing::QuietSink& sink) {
  auto net = std::make_unique<Network>();
  net->sink = &sink;
  BaseDataSources src;
  src.base_path = base;
  src.type_path = std::string(SITCALC_TESTDATA) + "/VNTYPY.TAB";
  ReadBaseData(*net, src);
  CheckConnectivity(*net, 0);
  return net;
}

TEST(CheckedNetworkWrite, ReadsAndChecksBackToTheSameModel) {
  const testing::ScratchDir dir("sitcalc_checked_");
  const std::string written = (dir / "net.dat").string();
  for (const char* name : {"ODPOJ.DAT", "BAD_TYP.DAT", "OKRUH110.DAT", "TROJVIN.DAT"}) {
    SCOPED_TRACE(name);
    testing::QuietSink sink;
    auto first = ReadAndCheck(std::string(SITCALC_TESTDATA) + "/" + name, sink);
    std::string error;
    ASSERT_TRUE(WriteDataFile(*first, written, &error)) << error;
    auto second = ReadAndCheck(written, sink);
    // Everything the data and the check decide is the same; only the
    // traces of reading (file name, message line, date) differ.
    second->c.message = first->c.message;
    second->c.base_file = first->c.base_file;
    second->c.date_text = first->c.date_text;
    second->c.time_text = first->c.time_text;
    second->c.warning_mark = first->c.warning_mark;
    second->c.record_letter = first->c.record_letter;
    second->c.line_counter = first->c.line_counter;
    for (int i = 0; i < 3; ++i) second->c.end_nodes[i] = first->c.end_nodes[i];
    for (int k = 1; k <= first->c.NVED; ++k) {
      EXPECT_EQ(second->line(k).STAV, first->line(k).STAV) << "line " << k;
      EXPECT_EQ(second->line(k).saved_state, first->line(k).saved_state) << "line " << k;
    }
    for (int i = 1; i <= first->c.NNODES; ++i) {
      EXPECT_EQ(second->node(i).state, first->node(i).state) << "node " << i;
      EXPECT_EQ(second->node(i).auto_isolated, first->node(i).auto_isolated) << "node " << i;
    }
    EXPECT_TRUE(EncodeVariant(*second) == EncodeVariant(*first));
  }
}

}  // namespace
}  // namespace sitcalc
