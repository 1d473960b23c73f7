#pragma once
// nodes.csv of batch runs: one row per network node with its computed
// voltage, generation and load.
//
//   name,area,ujmen_kv,u_pu,u_kv,angle_deg,p_gen,q_gen,p_load,q_load,state
//
// Names trimmed; an isolated node has empty voltage fields; a joined node
// shows its head's voltage and its own loads at that voltage. Powers in the
// network's unit, angles in degrees as the reports print them, numbers with
// ten significant digits, RFC 4180 quoting. Without a converged computation
// (computed false) every node's voltage and generation fields are empty, so
// that no start or half-iterated value passes for a result.

#include <string>

#include "model/network.h"
#include "report/csv_rows.h"

namespace sitcalc {

inline constexpr CsvColumn kNodesCsvColumns[] = {
    {"name", CsvKind::kText},      {"area", CsvKind::kInteger},   {"ujmen_kv", CsvKind::kNumber},
    {"u_pu", CsvKind::kNumber},    {"u_kv", CsvKind::kNumber},    {"angle_deg", CsvKind::kNumber},
    {"p_gen", CsvKind::kNumber},   {"q_gen", CsvKind::kNumber},   {"p_load", CsvKind::kNumber},
    {"q_load", CsvKind::kNumber},  {"state", CsvKind::kText},
};

std::string NodesCsv(const Network& net, bool computed = true);
// The rows of nodes.csv.
void NodesCsvRows(const Network& net, bool computed, CsvRows& out);

// Load of node i at voltage u (its characteristic, or RKP/RKQ).
double NodeActiveLoad(const Network& net, int i, double u);
double NodeReactiveLoad(const Network& net, int i, double u);

}  // namespace sitcalc
