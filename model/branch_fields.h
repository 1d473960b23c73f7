#pragma once
// Branch data written the same way in a base-data record (an element's own
// data) and in a type-table record: the same fields in the same columns,
// scanned here once for both readers. The field names carry the reader's
// tag at their end ("VD", "T2", "T3" for own data; "TVD", "TT2", "TT3" in
// the type table); where the two files allow different limits or letter
// columns, the caller says which.
//
// The scanners are templates over the record they fill (LineOwn or
// LineType, Trafo2Own or Trafo2Type, Trafo3Own or Trafo3Type), whose fields
// have the same names.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "model/field_scanner.h"
#include "model/network.h"

namespace sitcalc {

// Name of a field: its stem (of one or two parts) followed by the reader's
// tag, put together in place for the field's messages.
class TaggedName {
 public:
  TaggedName(std::string_view stem, std::string_view tag) : TaggedName(stem, {}, tag) {}
  TaggedName(std::string_view stem, std::string_view part, std::string_view tag) {
    Append(stem);
    Append(part);
    Append(tag);
    text_[size_] = '\0';
  }
  const char* c_str() const { return text_; }

 private:
  static constexpr std::size_t kRoom = 31;  // far more than any field name needs
  void Append(std::string_view s) {
    const std::size_t n = std::min(s.size(), kRoom - size_);
    if (n != 0) std::memcpy(text_ + size_, s.data(), n);
    size_ += n;
  }
  char text_[kRoom + 1];
  std::size_t size_ = 0;
};

// Earthing impedance of a neutral: kept only for a winding earthed through
// it (connection letter 'y').
inline PairF ScanEarthing(FieldScanner& s, std::string_view winding, std::string_view tag,
                          double hi, char letter) {
  PairF z;
  z.re = s.Real(TaggedName("R-0Z", winding, tag).c_str(), 0, hi);
  z.im = s.Real(TaggedName("X-0Z", winding, tag).c_str(), 0, hi);
  if (letter != 'y') z = PairF{};
  return z;
}

// A zero-sequence ratio without X0/X1 is not given: X0/X1, and R0/R1 when it
// is 0 as well, take the value. True when it was replaced (the reader says so).
inline bool DefaultZeroSequenceRatio(PairF& ratio, float value) {
  if (ratio.im != 0.0f) return false;
  if (ratio.re == 0.0f) ratio.re = value;
  ratio.im = value;
  return true;
}

// ---- line -------------------------------------------------------------------------

// R, X, B and IMAX of the line (per km for a type), R0/R1 and X0/X1.
template <class T>
void ScanLineParameters(FieldScanner& s, std::string_view tag, T& t) {
  t.z.re = s.Real(TaggedName("R", tag).c_str(), 0, 100);
  t.z.im = s.Real(TaggedName("X", tag).c_str(), 0, 10000);
  t.B = s.Real(TaggedName("B", tag).c_str(), 0, 10000);
  t.IMAX = s.RealAsInteger(TaggedName("IN", tag).c_str(), 0, 32000);
  t.ratio0.re = s.Real(TaggedName("R01", tag).c_str(), 0, 10);
  t.ratio0.im = s.Real(TaggedName("X01", tag).c_str(), 0, 10);
}

// ---- two-winding transformer, impedance data ('T' records) --------------------

// R, X, P0, IN2, R0/R1 and X0/X1 (limits ratio_hi), the two connection
// letters; the cursor then stands after the letters. A comma written right
// after them ("Y/D,5,6") separates and is stepped over, else the first field
// after them would read as empty and every later one would shift by one.
template <class T>
void ScanTrafo2Impedance(FieldScanner& s, std::string_view tag, PairF ratio_hi, T& t) {
  t.z.re = s.Real(TaggedName("R", tag).c_str(), 0, 100);
  t.z.im = s.Real(TaggedName("X", tag).c_str(), 0, 10000);
  t.P0 = s.Real(TaggedName("P0", tag).c_str(), 0, 1500);
  t.IN2 = s.RealAsInteger(TaggedName("IN2", tag).c_str(), 0, 32000);
  t.ratio0.re = s.Real(TaggedName("R01", tag).c_str(), 0, ratio_hi.re);
  t.ratio0.im = s.Real(TaggedName("X01", tag).c_str(), 0, ratio_hi.im);
  t.zap1 = ConnectionLetter(s.LetterAt(1));
  t.zap2 = ConnectionLetter(s.LetterAt(3));
  s.set_column(s.column() + 4);
  if (s.LetterAt(0) == ',') s.set_column(s.column() + 1);
}

// ---- two-winding transformer, nameplate data ('t' records) --------------------

// Where the limits and the letter columns of the two files differ.
struct Trafo2NameplateLayout {
  double pk_lo;      // lower limit of the short-circuit losses
  int zap_offset;    // column of the first connection letter after E/O
};

// SN, UN1, UN2, Ek, Pk, P0, I0, IN1, IN2, E/O, then the regulation letter and
// the two connection letters.
template <class T>
void ScanTrafo2Nameplate(FieldScanner& s, std::string_view tag, const Trafo2NameplateLayout& l,
                         T& t) {
  t.SN = s.Real(TaggedName("SN", tag).c_str(), 0, 1000);
  t.UN1 = s.Real(TaggedName("UN1", tag).c_str(), 0, 500);
  t.UN2 = s.Real(TaggedName("UN2", tag).c_str(), 0, 500);
  t.Ek = s.Real(TaggedName("Ek", tag).c_str(), 1, 30);
  t.Pk = s.Real(TaggedName("Pk", tag).c_str(), l.pk_lo, 1500);
  t.P0 = s.Real(TaggedName("P0", tag).c_str(), 0, 1500);
  t.I0 = s.Real(TaggedName("I0", tag).c_str(), 0, 10);
  t.IN1 = s.RealAsInteger(TaggedName("IN1", tag).c_str(), 0, 32000);
  t.IN2 = s.RealAsInteger(TaggedName("IN2", tag).c_str(), 0, 32000);
  t.EOD = s.Real(TaggedName("E/O", tag).c_str(), 0, 10);
  t.REG = RegulationLetter(s.LetterAt(3), false);
  t.zap1 = ConnectionLetter(s.LetterAt(l.zap_offset));
  t.zap2 = ConnectionLetter(s.LetterAt(l.zap_offset + 2));
}

// ---- three-winding transformer ---------------------------------------------------

// First line: rated powers and voltages of the three windings (the current
// limits that follow differ between the files).
template <class T>
void ScanTrafo3Ratings(FieldScanner& s, std::string_view tag, T& t) {
  static constexpr double kSnHi[3] = {600, 600, 400};
  static constexpr double kUnHi[3] = {400, 250, 100};
  static constexpr const char* kWinding[3] = {"1", "2", "3"};
  for (int w = 0; w < 3; ++w)
    t.SN[w] = s.Real(TaggedName("SN", kWinding[w], tag).c_str(), 0.1, kSnHi[w]);
  for (int w = 0; w < 3; ++w)
    t.UN[w] = s.Real(TaggedName("UN", kWinding[w], tag).c_str(), 1, kUnHi[w]);
}

// Second line: Ek and Pk in the order 12, 13, 23, P0, I0, the tap step (into
// eod: EODB of own data, EOD of a type), the regulation letter and the three
// connection letters.
template <class T>
void ScanTrafo3Losses(FieldScanner& s, std::string_view tag, T& t, float& eod) {
  static constexpr const char* kPair[3] = {"12", "13", "23"};
  static constexpr double kPkHi[3] = {1200, 600, 600};
  for (int m = 0; m < 3; ++m)
    t.Ek[m] = s.Real(TaggedName("Ek", kPair[m], tag).c_str(), 1, 70);
  for (int m = 0; m < 3; ++m)
    t.Pk[m] = s.Real(TaggedName("Pk", kPair[m], tag).c_str(), 0, kPkHi[m]);
  t.P0 = s.Real(TaggedName("P0", tag).c_str(), 0, 1000);
  t.I0 = s.Real(TaggedName("I0", tag).c_str(), 0, 10);
  eod = s.Real(TaggedName("EOD", tag).c_str(), 0, 10);
  t.REG = RegulationLetter(s.LetterAt(3), true);
  for (int w = 0; w < 3; ++w) t.zap[w] = ConnectionLetter(s.LetterAt(5 + 2 * w));
}

// Third line: the zero-sequence ratio and the earthing impedances of the
// three neutrals (limit earth_hi), after the connection letters are known.
template <class T>
void ScanTrafo3ZeroSequence(FieldScanner& s, std::string_view tag, double earth_hi, T& t) {
  t.ratio0.re = s.Real(TaggedName("R01", tag).c_str(), 0, 10);
  t.ratio0.im = s.Real(TaggedName("X01", tag).c_str(), 0, 10);
  static constexpr const char* kWinding[3] = {"1", "2", "3"};
  for (int w = 0; w < 3; ++w) t.earth[w] = ScanEarthing(s, kWinding[w], tag, earth_hi, t.zap[w]);
}

}  // namespace sitcalc
