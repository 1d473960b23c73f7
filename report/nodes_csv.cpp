#include "report/nodes_csv.h"

#include <cmath>
#include <cstdio>

#include "model/format.h"
#include "report/branches_csv.h"

namespace sitcalc {

namespace {

const char* StateText(int state) {
  if (state == kNodeConnected) return "connected";
  if (state > 0) return "joined";
  return "isolated";
}

}  // namespace

double NodeActiveLoad(const Network& net, int i, double u) {
  return LoadAtVoltage(net.node(i).PODB, u, NodeLoadExponents(net, i).kp);
}

double NodeReactiveLoad(const Network& net, int i, double u) {
  return LoadAtVoltage(net.node(i).QODB, u, NodeLoadExponents(net, i).kq);
}

void NodesCsvRows(const Network& net, bool computed, CsvRows& row) {
  for (int i = 1; i <= net.c.NUZ; ++i) {
    const Node& n = net.node(i);
    const int head = JoinedNode(net, i);
    const bool has_voltage = computed && NodeInComputation(net, head);
    const Node& at = net.node(head);
    const double ujmen = net.UJMEN(i);
    const double u = has_voltage ? at.U : 1.0;
    row.Text(n.name.trimmed());
    row.Integer(n.area);
    row.Number(ujmen);
    if (has_voltage) {
      row.Number(at.U);
      row.Number(at.U * ujmen);
      row.Number(at.angle * kDegreesPerRadian);
    } else {
      for (int k = 0; k < 3; ++k) row.Empty();
    }
    double pg = 0, qg = 0;
    if (n.delivery >= 1 && n.delivery <= Slots(net.deliveries)) {
      pg = net.deliveries[n.delivery - 1].PDOD;
      qg = net.deliveries[n.delivery - 1].QDOD;
    }
    if (computed) {
      row.Number(pg);
      row.Number(qg);
    } else {
      row.Empty();
      row.Empty();
    }
    row.Number(NodeActiveLoad(net, i, u));
    row.Number(NodeReactiveLoad(net, i, u));
    row.Text(StateText(n.state));
    row.EndRow();
  }
}

std::string NodesCsv(const Network& net, bool computed) {
  std::string out;
  // About 90 characters a row: one allocation for the whole table.
  out.reserve(128 + 128 * static_cast<std::size_t>(net.c.NUZ));
  out += CsvHeader(kNodesCsvColumns);
  CsvTextRows rows(out);
  NodesCsvRows(net, computed, rows);
  rows.Flush();
  return out;
}

}  // namespace sitcalc
