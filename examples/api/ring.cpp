// A first look at the sitcalc library: a network read from a string,
// computed, its voltages and its outcome printed, its outages screened.
#include <iomanip>
#include <iostream>
#include <memory>

#include "calc/compute.h"
#include "calc/outages.h"
#include "model/base_data.h"

// A 110 kV ring of four nodes fed at A, in the base-data format; the lines
// carry their own parameters, so no type table is needed.
constexpr const char* kRing = R"(A PRIKLAD: OKRUH 110 KV
B VEDENI S VLASTNIMI PARAMETRY
C A        ,4,1,4,0,0,0,0,1
P   0.001  0.001  1.000  0.300      0      3     12     66    132      0      1      0      M   0.00   0.00
U A        ,1,110,1.03,,,,,,,,
U B        ,1,110,,,,30,10,,,,
U C        ,1,110,,,,20,8,,,,
U D        ,1,110,,,,25,9,,,,
V VAB      ,A        ,B        ,0,20,2,20,0,0,3,3
V VBC      ,B        ,C        ,0,15,2,20,0,0,3,3
V VCD      ,C        ,D        ,0,10,2,20,0,0,3,3
V VDA      ,D        ,A        ,0,25,2,20,0,0,3,3
)";

int main() {
  using namespace sitcalc;
  auto net = std::make_unique<Network>();  // large: kept off the stack
  BaseDataSources source;
  source.base_path = "RING.DAT";  // the name the messages give the text
  source.base_text = kRing;
  source.without_types = true;
  if (ReadBaseData(*net, source).error) return 1;

  auto work = std::make_unique<LoadFlowWork>();
  const ComputeResult result = ComputeNetwork(*net, *work);
  std::cout << "outcome " << OutcomeWord(result.outcome) << ", stage " << StageWord(result.stage)
            << ", " << result.iterations << " iterations\n";
  for (const ComputeMessage& m : result.messages) std::cout << "  message: " << m.text() << "\n";
  if (!result.computed()) return 2;
  std::cout << std::fixed << std::setprecision(4);
  for (int i = 1; i <= net->c.NUZ; ++i) {
    const Node& node = net->node(i);
    std::cout << "node " << node.name.trimmed() << "  U = " << node.U << " p.u. = "
              << node.U * net->UJMEN(i) << " kV, angle " << node.angle << " rad\n";
  }

  OutageList outages;
  ListBranchesInService(*net, outages);
  auto screening = std::make_unique<OutageWork>();
  ScreenOutages(*net, outages, ScreeningBand(*net), *screening);
  for (int k = 0; k < screening->count; ++k) {
    const OutageResult& r = screening->result[static_cast<std::size_t>(k)];
    std::cout << "outage of " << BranchElementName(*net, r.element.kind, r.element.index).trimmed()
              << ": " << OutageOutcomeWord(r) << ", lowest voltage " << r.min_u << " p.u.\n";
  }
  return 0;
}
