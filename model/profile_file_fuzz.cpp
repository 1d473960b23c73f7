// libFuzzer target: any text read as a steps file either gives steps whose
// factors keep within the limits of the relative changes, or a fault with
// a line and a column inside the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/profile_file.h"
#include "model/relative_changes.h"

namespace {

bool Allowed(const sitcalc::StepFactors& f) {
  if (!sitcalc::PowerFactorAllowed(f.p) || !sitcalc::PowerFactorAllowed(f.AllQ())) return false;
  if (!sitcalc::VoltageFactorAllowed(f.u)) return false;
  for (int a = 1; a <= sitcalc::kMaxAreaNumber; ++a)
    if (!sitcalc::PowerFactorAllowed(f.PowerP(a)) || !sitcalc::PowerFactorAllowed(f.PowerQ(a)))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sitcalc::LoadProfile profile;
  sitcalc::ProfileFault fault;
  if (sitcalc::ParseProfile(text, profile, fault)) {
    if (profile.size() == 0 || profile.labels.size() != profile.size()) std::abort();
    for (const sitcalc::StepFactors& f : profile.steps)
      if (!Allowed(f)) std::abort();
    return 0;
  }
  if (fault.what.empty() || fault.line < 1 || fault.column < 0 || profile.size() != 0) std::abort();
  // Line ends as the reader takes them: LF, CRLF, or a CR alone.
  std::int64_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  if (fault.line > lines + 1) std::abort();
  return 0;
}
