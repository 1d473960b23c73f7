#include "report/balance.h"

#include <cmath>
#include <string_view>

#include "model/format.h"

namespace sitcalc {

NodeValues NodeValuesAt(const Network& net, int i, double u) {
  const Node& n = net.node(i);
  NodeValues v;
  if (n.delivery > 0 && n.delivery <= Slots(net.deliveries)) {
    const Delivery& d = net.deliveries[n.delivery - 1];
    v.PDOD = d.PDOD;
    v.QDOD = d.QDOD;
  }
  const LoadExponents ex = NodeLoadExponents(net, i);
  v.PODB = LoadAtVoltage(n.PODB, u, ex.kp);
  v.QODB = LoadAtVoltage(n.QODB, u, ex.kq);
  v.QKOMP = n.QKOMP * u * u;
  v.GKOMP = n.GKOMP * u * u;
  return v;
}

// Resets the fields AddBranch adds to and no others; a second pass over the branches without it
// would count them twice.
void BalanceSums::ClearBranchSums() {
  for (AreaSums& a : area) {
    a.losses = a.line_losses = a.trafo_losses = a.noload_losses = a.load_losses = 0;
    a.charging = 0;
    a.exchange_p = a.exchange_q = 0;
  }
  charging = 0;
  branch_losses = 0;
}

void BalanceSums::ClearNodeSums() {
  for (AreaSums& a : area) a.gen_p = a.load_p = a.gen_q = a.load_q = a.comp = a.shunt_losses = 0;
  sum_pdod = sum_podb = sum_qdod = sum_qodb = sum_qkomp = sum_gkomp = 0;
}

namespace {

AreaSums* AreaOf(BalanceSums& sums, int area) {
  return area >= 1 && area <= kMaxAreaNumber ? &sums.area[area - 1] : nullptr;
}

// Comparing with the first terminal is enough, since terminals that all equal it also equal one
// another.
bool IsTie(const BranchInput& in) {
  for (int k = 1; k < in.n_terminals; ++k)
    if (in.terminal_area[k] != in.terminal_area[0]) return true;
  return false;
}

}  // namespace

void AddBranch(BalanceSums& sums, const BranchInput& in, const BranchResult& r) {
  if (!r.in_service) return;
  const int n = in.n_terminals;
  const double share = r.losses / n;
  const double noload_share = in.kind == BranchKind::Line ? 0.0 : in.noload / n;
  sums.branch_losses += r.losses;
  sums.charging += r.charging;
  // Reactive power the branch consumes in its series path, charging left out.
  double q_series = 0;
  for (int k = 0; k < n; ++k) q_series += r.t[k].q + r.t[k].charging;
  const bool tie = IsTie(in);
  for (int k = 0; k < n; ++k) {
    AreaSums* a = AreaOf(sums, in.terminal_area[k]);
    if (!a) continue;
    a->losses += share;
    if (in.kind == BranchKind::Line) {
      a->line_losses += share;
      a->charging += r.t[k].charging;
    } else {
      a->trafo_losses += share;
      a->noload_losses += noload_share;
      // With losses 0.5, noload 0.2 and two terminals, a terminal's area gets 0.25 in all: 0.1
      // no-load and 0.15 load losses.
      a->load_losses += share - noload_share;
    }
    if (tie) {
      // With p of 10 and -9.8 and losses of 0.2, the two areas get 9.9 and -9.9, so the exchanges
      // of a tie cancel out.
      a->exchange_p += r.t[k].p - share;
      a->exchange_q += r.t[k].q + r.t[k].charging - q_series / n;
    }
  }
}

void AddNode(BalanceSums& sums, int area, const NodeValues& v) {
  sums.sum_pdod += v.PDOD;
  sums.sum_podb += v.PODB;
  sums.sum_qdod += v.QDOD;
  sums.sum_qodb += v.QODB;
  sums.sum_qkomp += v.QKOMP;
  sums.sum_gkomp += v.GKOMP;
  AreaSums* a = AreaOf(sums, area);
  if (!a) return;
  a->shunt_losses += v.GKOMP;
  a->gen_p += v.PDOD;
  a->load_p += v.PODB;
  a->gen_q += v.QDOD;
  a->load_q += v.QODB;
  a->comp += v.QKOMP;
}

namespace {

// The losses in the shunt conductances of the nodes, a line of their own
// (within the losses above) in a network that has any.
void WriteShuntLosses(const Network& net, const BalanceSums& s, ReportTarget& out) {
  if (!AnyShuntConductance(net)) return;
  const std::string_view j(&net.c.JEDV, 1);
  WriteBlockLines(out,
                  Format(kLayout<"(3X,'Z TOHO ZTRATY V PRICNE VODIVOSTI UZLU ',A,'W',F10.2)">,
                         {j, s.sum_gkomp}),
                  false);
}

void WriteTotals(const Network& net, const BalanceSums& s, ReportTarget& out) {
  const std::string_view j(&net.c.JEDV, 1);
  out.BeginBlock();
  WriteBlockLines(
      out,
      Format(kLayout<"(30X,'CELKOVA BILANCE',/,"
                     "3X,'C  I  N  N  Y    V  Y  K  O  N',9X,'J  A  L  O  V  Y',4X,'V  Y  K  O  N',/,"
                     "3X,'DODAVKA ',A,'W ',' ODBER ',A,'W ZTRATY ',A,'W       DOD.',A,'VAr  ODB.',A,"
                     "'VAr  KAP.',A,'VAr',' KOMP.',A,'VAr',/)">,
             {j, j, j, j, j, j, j}),
      true);
  WriteBlockLines(
      out,
      Format(kLayout<"(3X,2F10.1,F10.2,5X,4F10.1)">,
             {s.sum_pdod, s.sum_podb, s.sum_pdod - s.sum_podb, s.sum_qdod, s.sum_qodb, s.charging,
              s.sum_qkomp}),
      false);
  WriteShuntLosses(net, s, out);
}

void WriteActiveAreas(const BalanceSums& s, int nobl, ReportTarget& out) {
  WriteBlockLines(
      out,
      Format(kLayout<"(/,29X,'PODROBNA CINNA BILANCE',/,"
                     "3X,'O  DODAVKA    ODBER','   ZTRATY   ZT-VED  ZT-TRAF  Z0-TRAF  ZK-TRAF    SALDO',/)">,
             {}),
      true);
  for (int a = 1; a <= nobl; ++a) {
    const AreaSums& x = s.area[a - 1];
    const char c = AreaChar(a);
    WriteBlockLines(out,
                    Format(kLayout<"(3X,A1,2F9.1,5F9.2,F9.1)">,
                           {Letter(c), x.gen_p, x.load_p, x.losses + x.shunt_losses, x.line_losses, x.trafo_losses,
                            x.noload_losses, x.load_losses, x.exchange_p}),
                    false);
  }
}

void WriteReactiveAreas(const BalanceSums& s, int nobl, ReportTarget& out) {
  WriteBlockLines(out,
                  Format(kLayout<"(/,28X,'PODROBNA JALOVA BILANCE',/,"
                                 "14X,'O  DODAVKA','    ODBER    KOMP.     KAP.    SALDO',/)">,
                         {}),
                  true);
  for (int a = 1; a <= nobl; ++a) {
    const AreaSums& x = s.area[a - 1];
    const char c = AreaChar(a);
    WriteBlockLines(
        out,
        Format(kLayout<"(14X,A1,5F9.1)">,
               {Letter(c), x.gen_q, x.load_q, x.comp, x.charging, x.exchange_q}),
        false);
  }
}

}  // namespace

void WriteBalance(const Network& net, const BalanceSums& sums, ReportTarget& out) {
  WriteTotals(net, sums, out);
  const int nobl = net.c.NOBL < kMaxAreaNumber ? net.c.NOBL : kMaxAreaNumber;
  if (nobl < 1) return;
  WriteActiveAreas(sums, nobl, out);
  if (out.IsScreen() && nobl >= 8) out.ContinuePrompt(true);
  WriteReactiveAreas(sums, nobl, out);
  if (out.IsScreen()) out.ContinuePrompt(false);
}

}  // namespace sitcalc
