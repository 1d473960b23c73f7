#pragma once
// The diagnosis of a failed computation in the report window: page by
// page, Enter shows the next page, Esc leaves.

#include "report/diagnosis.h"

namespace sitcalc {

class Session;

void ShowDiagnosisPager(Session& s, const DiagnosisResult& d);

}  // namespace sitcalc
