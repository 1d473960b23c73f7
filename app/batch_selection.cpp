#include "app/batch_selection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "report/selection.h"

namespace sitcalc {

const char* const kSelectionUsage =
    "               [--mask-nodes M] [--mask-lines M] [--mask-trafos M]\n"
    "               [--band-nodes LO:HI] [--band-lines LO:HI] [--band-trafos LO:HI]\n"
    "               [--hide-switched-off] [--print-input] [--print-types]\n";

const char* const kSelectionHelp =
    "What the report prints (as the form \"TN\" chooses it):\n"
    "  --mask-nodes M, --mask-lines M, --mask-trafos M\n"
    "      name mask of up to 6 characters: '*' first selects all, '?' stands\n"
    "      for any one character (compared from the start of the name), other\n"
    "      text selects the names containing it, blanks select none; the\n"
    "      transformer mask covers two- and three-winding transformers\n"
    "  --band-nodes LO:HI, --band-lines LO:HI, --band-trafos LO:HI\n"
    "      percent of nominal voltage (nodes) or of the current limit (lines,\n"
    "      two-winding transformers): only elements at or outside the band are\n"
    "      printed; each limit 0 (off) or 80..120, LO below HI when both are set\n"
    "  --hide-switched-off   leave isolated nodes and switched-off branches out\n"
    "                        (they are listed with VYPNUTO by default)\n"
    "  --print-input         the input-data printout before the results\n"
    "  --print-types         the type-table printout before the results\n";

namespace {

// The help and error texts repeat this 6 and the band limits below, so a change must reach them
// too.
constexpr int kMaskChars = 6;
constexpr int kBandLow = 80, kBandHigh = 120;
constexpr const char* kKindWord[3] = {"nodes", "lines", "trafos"};
constexpr const char* kMaskNotFound = "NENALEZEN VYSKYT MASKY";

// The kind named after a prefix ("--mask-" + "nodes"), or -1.
int KindAfter(const char* arg, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (std::strncmp(arg, prefix, n) != 0) return -1;
  // The rest must equal a kind word in full: "--mask-lines" gives 1, "--mask-areas" gives -1.
  for (int k = 0; k < 3; ++k)
    if (std::strcmp(arg + n, kKindWord[k]) == 0) return k;
  return -1;
}

// Reads the digits from text up to end and writes out only on success. At most three are let in,
// so v stays within 999 and fits int16_t. "95" goes 9, 95 and passes, "79" and "121" miss the
// range, and 0 skips the range test because it means off.
bool BandLimit(const char* text, const char* end, int16_t& out) {
  if (text == end || end - text > 3) return false;
  int v = 0;
  for (const char* p = text; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
  }
  if (v != 0 && (v < kBandLow || v > kBandHigh)) return false;
  out = static_cast<int16_t>(v);
  return true;
}

// LO:HI, each a limit; two limits set (not 0) make a band only with LO below HI.
bool ParseBand(const char* text, int16_t (&band)[2]) {
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return false;
  int16_t lo = 0, hi = 0;
  if (!BandLimit(text, colon, lo) || !BandLimit(colon + 1, colon + std::strlen(colon), hi)) return false;
  if (lo != 0 && hi != 0 && lo >= hi) return false;
  band[0] = lo;
  band[1] = hi;
  return true;
}

bool ValidMask(const char* m) {
  const std::size_t n = std::strlen(m);
  if (n > kMaskChars) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(m[i]) < 32 || static_cast<unsigned char>(m[i]) > 126) return false;
  return true;
}

}  // namespace

int ParseSelectionOption(int argc, char** argv, int& i, BatchSelection& s, std::string& error) {
  const char* a = argv[i];
  if (std::strcmp(a, "--print-switched-off") == 0) return s.print_switched_off = true, 1;
  if (std::strcmp(a, "--hide-switched-off") == 0) return s.print_switched_off = false, 1;
  if (std::strcmp(a, "--print-input") == 0) return s.print_input = true, 1;
  if (std::strcmp(a, "--print-types") == 0) return s.print_types = true, 1;
  const int mask_kind = KindAfter(a, "--mask-");
  const int band_kind = KindAfter(a, "--band-");
  if (mask_kind < 0 && band_kind < 0) return 0;
  if (i + 1 >= argc) {
    error = std::string(a) + " needs a value";
    return -1;
  }
  const char* v = argv[++i];
  if (mask_kind >= 0) {
    if (!ValidMask(v)) {
      error = std::string(a) + " takes a mask of at most 6 printable characters";
      return -1;
    }
    s.mask_given[mask_kind] = true;
    s.mask[mask_kind] = v;
    return 1;
  }
  if (!ParseBand(v, s.band[band_kind])) {
    error = std::string(a) + " takes LO:HI in percent, each 0 or 80..120, LO < HI";
    return -1;
  }
  s.band_given[band_kind] = true;
  return 1;
}

void ApplyBatchSelection(Network& net, const BatchSelection& s) {
  ReportSelection& sel = net.selection;
  for (int k = 0; k < 3; ++k) {
    if (!s.band_given[k]) continue;
    // The network keeps the pairs flat: lines, k = 1, go to band[2] and band[3].
    sel.band[2 * k] = s.band[k][0];
    sel.band[2 * k + 1] = s.band[k][1];
  }
  if (!s.any_mask()) return;
  for (int k = 0; k < 3; ++k)
    if (s.mask_given[k]) sel.mask[k].set(s.mask[k]);
  // The masks are set before this point because the rules receive only the network and the
  // switched-off choice.
  ClearSelectionFlags(net);
  const MaskFindings f = ApplySelectionRules(net, s.print_switched_off);
  for (int k = 0; k < 3; ++k)
    if (f.not_found[k])
      std::fprintf(stderr, "sitcalc: %s mask of %s \"%s\": %s\n", s.mask_given[k] ? "the" : "the saved",
                   kKindWord[k], s.mask_given[k] ? s.mask[k].c_str() : "", kMaskNotFound);
}

}  // namespace sitcalc
