#include "report/nodes_csv.h"

#include <cmath>
#include <cstdio>

#include "model/format.h"
#include "report/branches_csv.h"

namespace sitcalc {

namespace {


void Number(CsvWriter& row, double v) {
  row.Put(',');
  row.Number(v);  // an empty field rather than "nan"
}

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

std::string NodesCsv(const Network& net, bool computed) {
  std::string out;
  // About 90 characters a row: one allocation for the whole table.
  out.reserve(128 + 128 * static_cast<std::size_t>(net.c.NUZ));
  out += "name,area,ujmen_kv,u_pu,u_kv,angle_deg,p_gen,q_gen,p_load,q_load,state\n";
  CsvWriter row(out);
  for (int i = 1; i <= net.c.NUZ; ++i) {
    const Node& n = net.node(i);
    const int head = JoinedNode(net, i);
    const bool has_voltage = computed && NodeInComputation(net, head);
    const Node& at = net.node(head);
    const double ujmen = net.UJMEN(i);
    const double u = has_voltage ? at.U : 1.0;
    row.Field(n.name.trimmed());
    row.Put(',');
    row.Integer(n.area);
    Number(row, ujmen);
    if (has_voltage) {
      Number(row, at.U);
      Number(row, at.U * ujmen);
      Number(row, at.angle * kDegreesPerRadian);
    } else {
      row.Put(",,,");
    }
    double pg = 0, qg = 0;
    if (n.delivery >= 1 && n.delivery <= Slots(net.deliveries)) {
      pg = net.deliveries[n.delivery - 1].PDOD;
      qg = net.deliveries[n.delivery - 1].QDOD;
    }
    if (computed) {
      Number(row, pg);
      Number(row, qg);
    } else {
      row.Put(",,");
    }
    Number(row, NodeActiveLoad(net, i, u));
    Number(row, NodeReactiveLoad(net, i, u));
    row.Put(',');
    row.Put(StateText(n.state));
    row.Put('\n');
  }
  row.Flush();
  return out;
}

}  // namespace sitcalc
