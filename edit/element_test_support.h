#pragma once
// The element-change tests: a network of testdata/ together with the sink
// that records its messages.

#include <memory>
#include <string>
#include <string_view>

#include "edit/edit_test_support.h"

namespace sitcalc::edit_testing {

using testing::TestData;

struct TestNet {
  std::unique_ptr<Network> net;
  testing::RecordingSink sink;
  Network& operator*() { return *net; }
  Network* operator->() { return net.get(); }
  bool ScreenHas(std::string_view text) const { return sink.ScreenHas(text); }
};

inline std::unique_ptr<TestNet> ReadNet(const std::string& name) {
  auto t = std::make_unique<TestNet>();
  t->net = testing::ReadNetwork(name, &t->sink);
  return t;
}

inline Name9 N(std::string_view s) { return Name9(s); }

}  // namespace sitcalc::edit_testing
