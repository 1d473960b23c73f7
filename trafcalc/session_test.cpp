#include "trafcalc/session.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "trafcalc/raw_terminal.h"

namespace trafcalc {
namespace {

// Results for 22 kV, 25 MVA, 150 kW and 8 %: r = 0.15 / 25 = 0.006 and x = sqrt(0.08² - 0.006²) =
// 0.0798. The base impedance 22² / 25 = 19.36 Ohm turns them into 0.12 and 1.54 Ohm. The closing
// empty line is added by ShowResults.
constexpr char kBlock22[] =
    "                     Poměrná rezistance [-]: 0.0060\n"
    "                     Rezistance       [Ohm]: 0.12\n"
    "\n"
    "                     Poměrná reaktance  [-]: 0.0798\n"
    "                     Reaktance        [Ohm]: 1.54\n"
    "\n";
// The same transformer with Un = 0: the relative values do not depend on the voltage, while the
// base impedance, and with it both Ohm values, becomes 0.
constexpr char kBlock0[] =
    "                     Poměrná rezistance [-]: 0.0060\n"
    "                     Rezistance       [Ohm]: 0.00\n"
    "\n"
    "                     Poměrná reaktance  [-]: 0.0798\n"
    "                     Reaktance        [Ohm]: 0.00\n"
    "\n";

struct PipeCase {
  const char* name;
  const char* input;
  int status;
  std::string out;
  std::vector<std::string> messages;  // expected pieces of err, in order
};

const PipeCase kPipeCases[] = {
    {"one pass then end of input", "22\n25\n150\n8\n", kExitOk, kBlock22, {}},
    {"no final line break", "22\n25\n150\n8", kExitOk, kBlock22, {}},
    {"empty input", "", kExitOk, "", {}},
    {"Un = 0 ends after its pass", "22\n25\n150\n8\n0\n25\n150\n8\n22\n",
     kExitOk, std::string(kBlock22) + kBlock0, {}},
    {"bad values are asked again",
     "abc\n22\n0\n-1\n25\n150\n0.5\n8\n", kExitOk, kBlock22,
     {"řádek 1 (Napětí Un (=Uv) [kV]): Zadaný text není číslo",
      "řádek 3 (Výkon Sn [MVA]): Výkon Sn musí být větší než 0",
      "řádek 4 (Výkon Sn [MVA]): Hodnota nesmí být záporná",
      "řádek 7 (uk [%]): uk nesmí být menší než poměrná rezistance (0.6 %)"}},
    {"input ends inside a pass", "22\n25\n150\n", kExitIncomplete, "",
     {"vstup skončil"}},
    {"input ends while a value is refused", "22\n0\n", kExitIncomplete, "",
     {"řádek 2", "vstup skončil"}},
    {"input ends while the first value is refused", "abc\n", kExitIncomplete, "",
     {"řádek 1 (Napětí Un (=Uv) [kV]): Zadaný text není číslo", "vstup skončil"}},
    {"input ends while the voltage of a later pass is refused",
     "22\n25\n150\n8\nabc\n", kExitIncomplete, kBlock22,
     {"řádek 5", "vstup skončil"}},
};

TEST(SessionTest, LineInputGivesPlainResults) {
  for (const PipeCase& c : kPipeCases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    std::ostringstream out, err;
    LineConsole console(in, out, err);
    EXPECT_EQ(RunSession(console), c.status);
    EXPECT_EQ(out.str(), c.out);
    const std::string e = err.str();
    // Each search starts at the previous match, so the pieces must appear in the order listed.
    std::size_t at = 0;
    for (const std::string& m : c.messages) {
      at = e.find(m, at);
      ASSERT_NE(at, std::string::npos) << "missing '" << m << "' in\n" << e;
    }
    if (c.messages.empty()) {
      EXPECT_EQ(e, "");
    }
    EXPECT_EQ(out.str().find("nan"), std::string::npos);
    EXPECT_EQ(out.str().find("inf"), std::string::npos);
  }
}

// Five prompts for four values: after the results a second pass begins and asks for Un before the
// end of input is noticed.
TEST(SessionTest, PromptsGoToThePromptStreamOnly) {
  std::istringstream in("22\n25\n150\n8\n");
  std::ostringstream out, err, prompts;
  LineConsole console(in, out, err, &prompts);
  EXPECT_EQ(RunSession(console), kExitOk);
  EXPECT_EQ(prompts.str(),
            "Napětí Un (=Uv) [kV]:Výkon Sn [MVA]:Ztráty ▲Pk [kW]:uk [%]:"
            "Napětí Un (=Uv) [kV]:");
  EXPECT_EQ(out.str(), kBlock22);
}

// Console whose answers are scripted, for the ways out a pipe cannot give.
class ScriptedConsole : public Console {
 public:
  ScriptedConsole(std::vector<std::string> lines, ReadResult key)
      : lines_(std::move(lines)), key_(key) {}
  void BeginPass() override { ++passes; }
  ReadResult ReadValue(Field, std::string* text) override {
    if (next_ == lines_.size()) return ReadResult::kEnd;
    if (lines_[next_] == "^C") return ReadResult::kInterrupt;
    if (lines_[next_] == "Esc") return ReadResult::kLeave;
    *text = lines_[next_++];
    return ReadResult::kLine;
  }
  void ShowError(Field, std::string_view) override {}
  void ShowResults(const ResultLines&) override { ++results; }
  ReadResult WaitKey() override { return key_; }
  void ReportIncomplete() override {}
  int passes = 0;
  int results = 0;

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  ReadResult key_;
};

TEST(SessionTest, InterruptEndsWithStatus130) {
  ScriptedConsole typed({"22", "25", "^C"}, ReadResult::kLine);
  EXPECT_EQ(RunSession(typed), kExitInterrupt);
  EXPECT_EQ(typed.results, 0);
  ScriptedConsole at_key({"22", "25", "150", "8"}, ReadResult::kInterrupt);
  EXPECT_EQ(RunSession(at_key), kExitInterrupt);
  EXPECT_EQ(at_key.results, 1);
}

TEST(SessionTest, EscEndsTheProgramAtAPromptOrAfterTheResults) {
  ScriptedConsole typed({"22", "25", "Esc"}, ReadResult::kLine);
  EXPECT_EQ(RunSession(typed), kExitOk);
  EXPECT_EQ(typed.results, 0);
  ScriptedConsole at_key({"22", "25", "150", "8", "110"}, ReadResult::kLeave);
  EXPECT_EQ(RunSession(at_key), kExitOk);
  EXPECT_EQ(at_key.passes, 1);
  EXPECT_EQ(at_key.results, 1);
}

TEST(SessionTest, EveryPassStartsAfresh) {
  ScriptedConsole c({"22", "25", "150", "8", "110", "40", "180", "10.5", "0",
                     "1", "1", "1"},
                    ReadResult::kLine);
  EXPECT_EQ(RunSession(c), kExitOk);
  EXPECT_EQ(c.passes, 3);
  EXPECT_EQ(c.results, 3);
}

struct EditCase {
  std::vector<int> keys;
  std::string text;
  EditStep last;
};

TEST(EditLineTest, KeysBuildTheTypedLine) {
  const EditCase cases[] = {
      {{'2', '2', '\r'}, "22", EditStep::kDone},
      {{'2', '3', 127, '2', '\r'}, "22", EditStep::kDone},
      {{127, 8, '5', '\n'}, "5", EditStep::kDone},
      {{'1', '2', 21, '7', '\r'}, "7", EditStep::kDone},
      {{'1', kKeySequence, 9, 0xC3, '2', '\r'}, "12", EditStep::kDone},
      {{'1', '2', '3', '4', '\r'}, "123", EditStep::kDone},  // length 3
      {{'2', kKeyCtrlC}, "2", EditStep::kAbort},
      {{'2', kKeyEsc}, "2", EditStep::kLeave},
  };
  for (const EditCase& c : cases) {
    std::string text, echo, shown;
    EditStep step = EditStep::kContinue;
    for (int key : c.keys) {
      step = EditLine(key, 3, &text, &echo);
      shown += echo;
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(step, c.last);
    // What was echoed, with the erasures applied, is what was typed.
    std::string screen;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown.compare(i, 3, "\b \b") == 0) {
        screen.pop_back();
        i += 2;
      } else {
        screen.push_back(shown[i]);
      }
    }
    EXPECT_EQ(screen, c.text);
  }
}

TEST(BinaryTest, RunsThroughAPipe) {
  // With stderr merged into the pipe, the exact comparison below also shows that no prompt or
  // message was written. The shell reports the status of the last command in the pipe, trafcalc.
  const std::string command = "printf '22\\n25\\n150\\n8\\n' | '" SITCALC_BIN_DIR
                              "/trafcalc' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[256];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out, kBlock22);
}

TEST(BinaryTest, InputThatIsNoNumberExitsWith1) {
  const std::string command = "printf 'abc\\n' | '" SITCALC_BIN_DIR "/trafcalc' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[256];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  // The refused line already counts as typed, so the end of input after it means an incomplete
  // pass, not a clean end.
  EXPECT_EQ(WEXITSTATUS(status), kExitIncomplete);
  EXPECT_NE(out.find("není číslo"), std::string::npos) << out;
}

}  // namespace
}  // namespace trafcalc
