#include "report/diagnosis.h"

#include <cmath>
#include <cstdio>

#include "model/format.h"
#include "model/message.h"
#include "report/branches_csv.h"

namespace sitcalc {

namespace {

// ---- the weak branch ------------------------------------------------------------------

void TakeIfHigher(const BranchInput& in, const BranchResult& r, WeakBranch& w) {
  // A NaN must be stopped here: the comparison below is false for NaN, so it would be taken as the
  // highest and then never be replaced.
  if (!r.in_service || !std::isfinite(r.loading)) return;
  // Strictly higher is needed to replace, so on equal loadings the first branch offered stays. The
  // found flag lets the first valid branch in whatever its loading, even 0.
  if (w.found && r.loading <= w.loading) return;
  w.found = true;
  w.name = in.name;
  w.loading = r.loading;
}

// Fills t from the computed network, then offers lines, two-winding and three-winding transformers
// in that order to one running maximum. A line therefore wins a tie against a transformer. If no
// branch is in service with a finite loading, the result keeps found = false.
WeakBranch MostLoadedBranch(Network& computed, FlowTable& t) {
  ComputeAllFlows(computed, t);
  WeakBranch w;
  for (int k = 0; k < t.n_lines; ++k) TakeIfHigher(t.line_in[k], t.line[k], w);
  for (int k = 0; k < t.n_trafo2; ++k) TakeIfHigher(t.trafo2_in[k], t.trafo2[k], w);
  for (int k = 0; k < t.n_trafo3; ++k) TakeIfHigher(t.trafo3_in[k], t.trafo3[k], w);
  return w;
}

// ---- the text ---------------------------------------------------------------------------

void Put(DiagnosisLines& out, const FormattedLines& f) {
  for (std::string_view line : f) out.Line(line);
}

// Outcomes other than the two named share the "did not converge" text. Each phrase ends in PO
// because LastIterate appends the iteration count to it.
std::string_view OutcomeText(ComputeOutcome o) {
  switch (o) {
    case ComputeOutcome::OutOfBand: return "NAPETI MIMO MEZ PO";
    case ComputeOutcome::ArithmeticFailure: return "NUMERICKA CHYBA PO";
    default: return "VYPOCET NEKONVERGOVAL PO";
  }
}

void NodeTable(const Network& net, std::string_view title, const IterateNode* nodes, int n,
               DiagnosisLines& out) {
  out.Line(title);
  // The headings are padded to the row format below: with a 9-character label the columns end at
  // 16 (I4), 27 (F11.4), 39 and 51 (F12.3 each). Change both together.
  out.Line("   UZEL      OBL     U [PU]          DP          DQ");
  for (int k = 0; k < n; ++k) {
    const IterateNode& x = nodes[k];
    const int area = net.node(x.node).area;
    Put(out, Format("(3X,A,I4,F11.4,2F12.3)", {NodeLabel(net, x.node), area, x.u, x.dp, x.dq}));
  }
}

void LastIterate(const Network& net, const FailureDiagnosis& d, DiagnosisLines& out) {
  Put(out, Format("(A,I4,' ITERACICH')", {OutcomeText(d.outcome), d.iterations}));
  if (d.worst_node > 0)
    Put(out, Format("('NEJVETSI NEBILANCE V UZLU ',A,'  DP=',F10.3,'  DQ=',F10.3)",
                    {NodeLabel(net, d.worst_node).cut(), d.worst_dp, d.worst_dq}));
  out.Line("");
  NodeTable(net, "UZLY S NEJVETSI NEBILANCI (POSLEDNI ITERACE)", d.largest_mismatch,
            d.n_largest_mismatch, out);
  out.Line("");
  NodeTable(net, "UZLY S NEJNIZSIM NAPETIM (POSLEDNI ITERACE)", d.lowest_voltage,
            d.n_lowest_voltage, out);
}

// Mode 'J' gives the nominal voltage text, any other mode the supply voltage text. Loadability
// calls this only for a nonzero mode.
std::string_view StartText(char mode) {
  return mode == 'J' ? "JMENOVITA" : "NAPAJECE";
}

double Percent(double k) { return k * 100.0; }

// A load as a whole percent, never more than it is.
int WholePercent(double k) { return static_cast<int>(std::floor(k * 100.0 + 1e-9)); }

std::string_view FailureText(ComputeOutcome o) {
  switch (o) {
    case ComputeOutcome::OutOfBand: return "NAPETI MIMO PASMO";
    case ComputeOutcome::ArithmeticFailure: return "NUMERICKA CHYBA";
    default: return "NEKONVERGUJE";
  }
}

std::string_view StateText(int state) {
  switch (state) {
    case 0: return "DRZI NAPETI";
    case -1: return "NA MEZI QMIN";
    case 1: return "NA MEZI QMAX";
    default: return "NEREGULUJE";
  }
}

// What set the figure: the band (named with its bounds, and where the
// solutions end past it) or the load flow.
void LimitLines(const Network& net, const FailureDiagnosis& d, DiagnosisLines& out) {
  switch (d.limit) {
    case LoadLimit::OutOfBand: {
      const double epsu = net.c.EPSU;
      Put(out, Format("('MEZ: NAPETI MIMO PASMO 1 +- EPSU (',F5.3,' AZ',F6.3,' PU)')",
                      {1.0 - epsu, 1.0 + epsu}));
      if (d.solvable_to <= 0.0) break;
      Put(out, Format(d.solvable_beyond ? "('MIMO PASMO MA SIT RESENI JESTE PRI',I5,' % ZADANEHO ZATIZENI')"
                                        : "('MIMO PASMO MA SIT RESENI DO',I5,' % ZADANEHO ZATIZENI')",
                      {WholePercent(d.solvable_to)}));
      break;
    }
    case LoadLimit::NotConverged: out.Line("MEZ: VYPOCET NEKONVERGUJE"); break;
    case LoadLimit::ArithmeticFailure: out.Line("MEZ: NUMERICKA CHYBA VYPOCTU"); break;
    default: break;
  }
}

// The supply nodes whose limit states differ, a column per load: the
// solution below the failure (when one computed), the failure's last
// iterate, the solution above it.
void SwitchedSupplies(const Network& net, const FailureDiagnosis& d, DiagnosisLines& out) {
  out.Line("NAPAJECE PREPINAJI NA MEZICH JALOVINY:");
  const bool below = d.loadability > 0.0;
  if (below)
    Put(out, Format("('   UZEL',7X,'PRI',F6.1,' %',5X,'PRI',F6.1,' %',5X,'PRI',F6.1,' %')",
                    {Percent(d.loadability), Percent(d.fails_at), Percent(d.computes_again_at)}));
  else
    Put(out, Format("('   UZEL',7X,'PRI',F6.1,' %',5X,'PRI',F6.1,' %')",
                    {Percent(d.fails_at), Percent(d.computes_again_at)}));
  for (int k = 0; k < d.n_switched; ++k) {
    const SwitchedSupply& s = d.switched[k];
    const Name9 name = NodeLabel(net, s.node);
    if (below)
      Put(out, Format("(3X,A,T15,A,T31,A,T47,A)",
                      {name, StateText(s.below), StateText(s.failed), StateText(s.above)}));
    else
      Put(out, Format("(3X,A,T15,A,T31,A)", {name, StateText(s.failed), StateText(s.above)}));
  }
}

// No figure: the loads that show the outcome is not monotone, and why.
void NotMonotone(const Network& net, const FailureDiagnosis& d, DiagnosisLines& out) {
  out.Line("ZATIZITELNOST NELZE URCIT: VYSLEDEK NENI MONOTONNI V ZATIZENI");
  const bool below = d.loadability > 0.0;
  if (below)
    Put(out, Format("('RESITELNA PRI',F6.1,' %, NERESITELNA PRI',F6.1,' % (',A,')')",
                    {Percent(d.loadability), Percent(d.fails_at), FailureText(d.fails_with)}));
  else
    Put(out, Format("('NERESITELNA PRI',F6.1,' % (',A,')')",
                    {Percent(d.fails_at), FailureText(d.fails_with)}));
  Put(out, Format("(A,' RESITELNA PRI',F6.1,' %')",
                  {below ? "A ZNOVU" : "ALE", Percent(d.computes_again_at)}));
  if (d.fails_above_band)
    Put(out, Format("('PRI',F6.1,' % NAPETI NAD PASMEM 1 +- EPSU')", {Percent(d.fails_at)}));
  if (d.n_switched > 0) SwitchedSupplies(net, d, out);
}

void Suggestion(const FailureDiagnosis& d, DiagnosisLines& out) {
  if (d.flat_start_computes) {
    out.Line("VYPOCET Z JMENOVITEHO NAPETI KONVERGUJE");
  } else if (d.suggested_start != 0) {
    out.Line("VYPOCET Z NAPETI NAPAJECU KONVERGUJE");
  }
  if (d.suggested_start == 0) return;
  Put(out, Format(d.suggested_new_jacobian
                      ? "('DOPORUCENI: POCATECNI NAPETI ',A,', NIMX =',I4,', JAKOBIAN V KAZDE ITERACI')"
                      : "('DOPORUCENI: POCATECNI NAPETI ',A,', NIMX =',I4)",
                  {StartText(d.suggested_start), d.suggested_nimx}));
}

void Loadability(const Network& net, const DiagnosisResult& r, DiagnosisLines& out) {
  const FailureDiagnosis& d = r.found;
  out.Line("");
  if (d.limit == LoadLimit::NotMonotone) {
    NotMonotone(net, d, out);
    return;
  }
  if (d.loadability > 0.0)
    Put(out, Format("('SIT JE RESITELNA DO',I4,' % ZADANEHO ZATIZENI')",
                    {WholePercent(d.loadability)}));
  else
    out.Line("SIT NENI RESITELNA ANI PRI   1 % ZADANEHO ZATIZENI");
  LimitLines(net, d, out);
  if (d.weak_node > 0)
    Put(out, Format("('SLABE MISTO: UZEL ',A,'  U=',F7.4,' PU')",
                    {NodeLabel(net, d.weak_node).cut(), d.weak_u}));
  if (r.branch.found)
    Put(out, Format("('             VETEV ',A,'  ZATIZENI',F7.1,' %')",
                    {r.branch.name.cut(), r.branch.loading}));
  Suggestion(d, out);
}

void SuspectLine(const Suspect& s, DiagnosisLines& out) {
  const std::string_view name = s.name.cut();
  switch (s.kind) {
    case SuspectKind::LineResistance:
      Put(out, Format("('VEDENI ',A,'  R =',F9.3,' OHM/KM, SKUTECNA VEDENI',F6.2,' AZ',F5.2)",
                      {name, s.value, s.usual, s.usual_to}));
      break;
    case SuspectKind::LineReactance:
      Put(out, Format("('VEDENI ',A,'  X =',F9.3,' OHM/KM, SKUTECNA VEDENI',F6.2,' AZ',F5.2)",
                      {name, s.value, s.usual, s.usual_to}));
      break;
    case SuspectKind::LongLine:
      Put(out, Format("('VEDENI ',A,'  DELKA',F8.1,' KM, SOUSEDNI VEDENI PRUMERNE',F7.1,' KM')",
                      {name, s.value, s.usual}));
      break;
    case SuspectKind::NoCurrentLimit:
      Put(out, Format("('VETEV ',A,'  IMAX = 0, ZATIZENI NELZE POSOUDIT')", {name}));
      break;
    case SuspectKind::TransformerXR:
      Put(out, Format("('TRAFO ',A,'  X/R =',F9.2,', SKUTECNA TRAFA',F5.1,' AZ',F5.1)",
                      {name, s.value, s.usual, s.usual_to}));
      break;
    case SuspectKind::TapAtLimit:
      Put(out, Format("('TRAFO ',A,'  ODBOCKA NA KRAJNIM STUPNI, NODB =',I4)",
                      {name, static_cast<int>(s.value)}));
      break;
    case SuspectKind::RatioAtLimit:
      Put(out, Format("('TRAFO ',A,'  PREVOD NA KRAJNI MEZI, PREVOD =',F6.3)", {name, s.value}));
      break;
    case SuspectKind::SupplyVoltage:
      Put(out, Format("('NAPAJECI UZEL ',A,'  EZAD =',F6.3,', OSTATNI NAPAJECE HLADINY',F6.3)",
                      {name, s.value, s.usual}));
      break;
    case SuspectKind::ReactiveLimit:
      // A whole limit as the integer it always was, a fractional one with decimals.
      if (s.usual == std::trunc(s.usual))
        Put(out, Format("('NAPAJECI UZEL ',A,'  NA MEZI ',A,' =',I6)",
                        {name, s.value < 0 ? "QMIN" : "QMAX", static_cast<int>(s.usual)}));
      else
        Put(out, Format("('NAPAJECI UZEL ',A,'  NA MEZI ',A,' =',F8.2)",
                        {name, s.value < 0 ? "QMIN" : "QMAX", s.usual}));
      break;
  }
}

void Suspects(const FailureDiagnosis& d, DiagnosisLines& out) {
  out.Line("");
  if (d.n_suspects == 0) {
    out.Line("PODEZRELA DATA: ZADNA");
    return;
  }
  out.Line("PODEZRELA DATA (NEZMENENA):");
  for (int k = 0; k < d.n_suspects; ++k) SuspectLine(d.suspects[k], out);
}

// The lines into the message routine.
class MessageLines : public DiagnosisLines {
 public:
  // Keeps a reference to net, so the object must not outlive it. ShowDiagnosis creates it on the
  // stack for a single call.
  MessageLines(Network& net, int kind) : net_(net), kind_(kind) {}
  void Line(std::string_view line) override { ShowMessage(net_, 0, kind_, line); }

 private:
  Network& net_;
  int kind_;
};

// ---- CSV -----------------------------------------------------------------------------------

void Number(std::string& out, double v) {
  out += ',';
  if (!std::isfinite(v)) return;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  out += buf;
}

// The limit in the outcomes' words where it is one.
std::string_view LimitWord(LoadLimit l) {
  switch (l) {
    case LoadLimit::None: return "none";
    case LoadLimit::OutOfBand: return OutcomeWord(ComputeOutcome::OutOfBand);
    case LoadLimit::ArithmeticFailure: return OutcomeWord(ComputeOutcome::ArithmeticFailure);
    case LoadLimit::NotMonotone: return "not_monotone";
    default: return OutcomeWord(ComputeOutcome::NotConverged);
  }
}

// A factor that is known, else an empty field.
void KnownNumber(std::string& out, bool known, double v) {
  if (known)
    Number(out, v);
  else
    out += ',';
}

// limit, solvable_to, fails_at, computes_again_at, switching_supplies.
void LimitFields(const Network& net, const FailureDiagnosis& d, std::string& out) {
  const bool not_monotone = d.limit == LoadLimit::NotMonotone;
  out += ',';
  out += LimitWord(d.limit);
  KnownNumber(out, d.solvable_to > 0.0, d.solvable_to);
  KnownNumber(out, not_monotone, d.fails_at);
  KnownNumber(out, not_monotone, d.computes_again_at);
  std::string names;
  for (int k = 0; k < d.n_switched; ++k) {
    if (k > 0) names += ';';
    names += NodeLabel(net, d.switched[k].node).trimmed();
  }
  out += ',';
  AppendCsvField(out, names);
}

}  // namespace

void DiagnoseComputation(const Network& net, const LoadFlowWork& failed, const ComputeResult& result,
                         DiagnosisScratch& scratch, DiagnosisResult& out) {
  DiagnoseFailure(net, failed, result, scratch.calc, out.found);
  out.branch = WeakBranch{};
  if (scratch.calc.weak_computed) out.branch = MostLoadedBranch(scratch.calc.weak, scratch.flows);
}

void WriteDiagnosis(const Network& net, const DiagnosisResult& d, DiagnosisLines& out) {
  out.Line("");
  out.Line("ROZBOR NEUSPESNEHO VYPOCTU");
  out.Line("--------------------------");
  LastIterate(net, d.found, out);
  Loadability(net, d, out);
  Suspects(d.found, out);
  out.Line("");
}

void ShowDiagnosis(Network& net, const DiagnosisResult& d, int kind) {
  MessageLines lines(net, kind);
  WriteDiagnosis(net, d, lines);
}

std::string DiagnosisCsv(const Network& net, const DiagnosisResult& r) {
  const FailureDiagnosis& d = r.found;
  std::string out =
      "outcome,iterations,worst_node,worst_dp,worst_dq,loadability,weak_node,weak_u_pu,"
      "weak_branch,weak_loading_pct,limit,solvable_to,fails_at,computes_again_at,"
      "switching_supplies\n";
  out += OutcomeWord(d.outcome);
  out += ',' + std::to_string(d.iterations) + ',';
  if (d.worst_node > 0) {
    AppendCsvField(out, NodeLabel(net, d.worst_node).trimmed());
    Number(out, d.worst_dp);
    Number(out, d.worst_dq);
  } else {
    out += ",,";
  }
  KnownNumber(out, d.limit != LoadLimit::NotMonotone, d.loadability);
  out += ',';
  if (d.weak_node > 0) {
    AppendCsvField(out, NodeLabel(net, d.weak_node).trimmed());
    Number(out, d.weak_u);
  } else {
    out += ',';
  }
  out += ',';
  if (r.branch.found) {
    AppendCsvField(out, r.branch.name.trimmed());
    Number(out, r.branch.loading);
  } else {
    out += ',';
  }
  LimitFields(net, d, out);
  out += '\n';
  return out;
}

}  // namespace sitcalc
