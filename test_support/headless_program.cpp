#include "test_support/headless_program.h"

#include <gtest/gtest.h>

#include "test_support/ended.h"

namespace sitcalc::testing {

namespace fs = std::filesystem;

HeadlessProgram::HeadlessProgram(bool mouse, const char* prefix) : con(25, mouse), scratch_(prefix) {
  std::string error;
  EXPECT_TRUE(menus.Load(std::string(SITCALC_DATA_DIR) + "/MENULF.DIR", error)) << error;
  screen.set_exit_handler(ThrowEnded);
}

// The session goes before the scratch directory that holds its files.
HeadlessProgram::~HeadlessProgram() { session.reset(); }

fs::path HeadlessProgram::CopyTestData(std::initializer_list<const char*> names) {
  for (const char* f : names)
    fs::copy_file(fs::path(SITCALC_TESTDATA) / f, dir / f, fs::copy_options::overwrite_existing);
  return dir / *names.begin();
}

Phases HeadlessProgram::ChoosingFiles(const fs::path& base, Phases phases) {
  phases.select_data_files = [base](Session&, std::string& b, std::string& types) {
    b = base.string();
    types = (base.parent_path() / "VNTYPY.TAB").string();
    return true;
  };
  return phases;
}

void HeadlessProgram::Start(Phases phases) {
  session = std::make_unique<Session>(screen, menus, std::move(phases));
  session->StartUp();
}

void HeadlessProgram::Dispatch(const char* code) {
  try {
    session->Dispatch(code);
  } catch (const Ended& e) {
    ADD_FAILURE() << code << " ended with " << e.status << "\n" << con.Dump();
  }
}

}  // namespace sitcalc::testing
