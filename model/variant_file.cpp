#include "model/variant_file.h"

#include "model/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "model/atomic_file.h"
#include "model/message.h"

namespace sitcalc {

namespace {

constexpr int kLargestRecord = 3400;

// ---- field coders ------------------------------------------------------------
// Both coders see the model through the same record descriptions below, so
// the order written is by construction the order read.

class FieldWriter {
 public:
  explicit FieldWriter(unsigned char* out, int capacity) : out_(out), cap_(capacity) {}
  int size() const { return pos_; }
  bool overflow() const { return overflow_; }

  void operator()(const int16_t& v) { U16(static_cast<uint16_t>(v)); }
  void operator()(const int8_t& v) { Byte(static_cast<unsigned char>(v)); }
  void operator()(const uint8_t& v) { Byte(v); }
  void operator()(const char& v) { Byte(static_cast<unsigned char>(v)); }
  void operator()(const float& v) { U32(std::bit_cast<uint32_t>(v)); }
  void operator()(const double& v) {
    uint64_t u = std::bit_cast<uint64_t>(v);
    U32(static_cast<uint32_t>(u));
    U32(static_cast<uint32_t>(u >> 32));
  }
  void operator()(const PairF& p) {
    (*this)(p.re);
    (*this)(p.im);
  }
  template <std::size_t N>
  void operator()(const FixedText<N>& t) {
    for (std::size_t i = 0; i < N; ++i) (*this)(t.c[i]);
  }

 private:
  void Byte(unsigned char b) {
    if (pos_ >= cap_) {
      overflow_ = true;
      return;
    }
    out_[pos_++] = b;
  }
  void U16(uint16_t u) {
    Byte(static_cast<unsigned char>(u & 0xFF));
    Byte(static_cast<unsigned char>(u >> 8));
  }
  void U32(uint32_t u) {
    U16(static_cast<uint16_t>(u & 0xFFFF));
    U16(static_cast<uint16_t>(u >> 16));
  }

  unsigned char* out_;
  int cap_;
  int pos_ = 0;
  bool overflow_ = false;
};

class FieldReader {
 public:
  FieldReader(const unsigned char* in, int size) : in_(in), size_(size) {}
  int used() const { return pos_; }
  bool overflow() const { return overflow_; }

  void operator()(int16_t& v) { v = static_cast<int16_t>(U16()); }
  void operator()(int8_t& v) { v = static_cast<int8_t>(Byte()); }
  void operator()(uint8_t& v) { v = Byte(); }
  void operator()(char& v) { v = static_cast<char>(Byte()); }
  void operator()(float& v) { v = std::bit_cast<float>(U32()); }
  void operator()(double& v) {
    uint64_t lo = U32();
    uint64_t hi = U32();
    v = std::bit_cast<double>(lo | (hi << 32));
  }
  void operator()(PairF& p) {
    (*this)(p.re);
    (*this)(p.im);
  }
  template <std::size_t N>
  void operator()(FixedText<N>& t) {
    for (std::size_t i = 0; i < N; ++i) (*this)(t.c[i]);
  }

 private:
  unsigned char Byte() {
    if (pos_ >= size_) {
      overflow_ = true;
      return 0;
    }
    return in_[pos_++];
  }
  uint16_t U16() {
    uint16_t lo = Byte();
    uint16_t hi = Byte();
    return static_cast<uint16_t>(lo | (hi << 8));
  }
  uint32_t U32() {
    uint32_t lo = U16();
    uint32_t hi = U16();
    return lo | (hi << 16);
  }

  const unsigned char* in_;
  int size_;
  int pos_ = 0;
  bool overflow_ = false;
};

// One field of the first `count` entries of a table, in index order.
template <class Io, class T, std::size_t N, class Field>
void Column(Io& io, T (&table)[N], int count, Field field) {
  for (int i = 0; i < count; ++i) io(field(table[i]));
}
template <class Io, class T, std::size_t N, class Field>
void Column(Io& io, T (&table)[N], Field field) {
  Column(io, table, static_cast<int>(N), field);
}
template <class Io, class T, std::size_t N>
void Whole(Io& io, T (&array)[N]) {
  for (auto& v : array) io(v);
}

#define FIELD(member) [](auto& x) -> auto& { return x.member; }

// ---- the records ---------------------------------------------------------------

// Slots of the file the model keeps nothing in: written as 0, read and
// dropped.
template <class Io>
void UnkeptI16(Io& io, int n) {
  for (int i = 0; i < n; ++i) {
    int16_t v = 0;
    io(v);
  }
}

template <class Io, class C>
void ControlRecord1(Io& io, C& c) {
  io(c.EDP), io(c.EDQ), io(c.EDS), io(c.EPSU), io(c.reserved_r);
  io(c.n_load_chars), io(c.RKP), io(c.RKQ);
  io(c.NTM), io(c.NIMX), io(c.NIMN), io(c.NUZ), io(c.NNODES);
  Whole(io, c.conn_counts);
  io(c.NAP), io(c.n_delivery), io(c.NEQ), io(c.n_short_imp), io(c.n_joined);
  io(c.n_fict), io(c.n_fict_lines), io(c.n_fict_trafo2);
  Whole(io, c.n_fict_reserved);
  io(c.n_fict_trafo3), io(c.n_levels), io(c.n_short_rating), io(c.work1);
  io(c.NOBL), io(c.ref_node), io(c.n_branches), io(c.NVED), io(c.work2);
  io(c.NVAZ), io(c.NT2), io(c.NTW), io(c.NSR), io(c.NT3), io(c.NGN), io(c.NMT);
  io(c.n_line_own), io(c.n_trafo2_own), io(c.n_trafo3_own);
  Whole(io, c.work6);
  io(c.n_line_types), io(c.n_trafo2_types), io(c.type_count5), io(c.type_count6);
  io(c.n_trafo3_types), io(c.type_count3), io(c.type_count7);
  io(c.load_char_limit), io(c.CZV), io(c.name_width), io(c.error);
  io(c.input_unit), io(c.report_unit), io(c.output_unit), io(c.log_unit);
  Whole(io, c.end_nodes);
  io(c.line_counter);
  UnkeptI16(io, 4);  // screen rows: the screen's state, not the network's
  io(c.VERSE);
}

template <class Io, class C>
void ControlRecord2(Io& io, C& c) {
  io(c.page_state), io(c.NRS), io(c.NZR);
  io(c.check_request), io(c.order_request), io(c.config_request), io(c.PJAK);
  io(c.echo_input), io(c.log_on), io(c.numeric_reported), io(c.header_pending);
  Whole(io, c.flags_more);
  io(c.type_title), io(c.network_name), io(c.version_name);
  io(c.date_text), io(c.time_text), io(c.message);
  io(c.base_file), io(c.report_file), io(c.type_file), io(c.output_file), io(c.other_file);
  io(c.warning_mark), io(c.answer), io(c.record_letter), io(c.start_mode);
  io(c.qlimit_mode), io(c.JEDV);
  Whole(io, c.flag_chars);
  io(c.ref_name);
}

template <class Io, class Net>
void NodeRecords(int no, Io& io, Net& n) {
  switch (no) {
    case 3:
      Column(io, n.nodes, kMaxNodes, FIELD(name));
      Column(io, n.nodes, kMaxNodes, FIELD(PODB));
      Column(io, n.nodes, kMaxNodes, FIELD(QODB));
      Column(io, n.nodes, FIELD(U));
      Column(io, n.nodes, FIELD(angle));
      Column(io, n.nodes, FIELD(state));
      Column(io, n.nodes, kMaxNodes, FIELD(QKOMP));
      break;
    case 4: Column(io, n.nodes, FIELD(auto_isolated)); break;
    case 5: Column(io, n.nodes, kMaxNodes, FIELD(group)); break;
    case 6:
      Column(io, n.nodes, kMaxNodes, FIELD(delivery));
      Column(io, n.deliveries, FIELD(PDOD));
      Column(io, n.deliveries, FIELD(QDOD));
      Column(io, n.nodes, kMaxNodes, FIELD(supply));
      Column(io, n.supplies, FIELD(EZAD));
      Column(io, n.supplies, FIELD(QMIN));
      Column(io, n.supplies, FIELD(QMAX));
      Column(io, n.nodes, FIELD(level));
      Column(io, n.levels, FIELD(UJMEN));
      Column(io, n.nodes, kMaxNodes, FIELD(load_char));
      Column(io, n.load_chars, FIELD(KP));
      Column(io, n.load_chars, FIELD(KQ));
      Column(io, n.supplies, FIELD(source_state));
      break;
    case 7:
      Column(io, n.nodes, kMaxNodes, FIELD(short_imp));
      Column(io, n.short_imps, FIELD(z1));
      Column(io, n.short_imps, FIELD(z0));
      Column(io, n.nodes, kMaxNodes, FIELD(short_rating));
      Column(io, n.short_ratings, FIELD(S3MAX));
      Column(io, n.short_ratings, FIELD(S1MAX));
      break;
    case 8: Column(io, n.nodes, FIELD(area)); break;
    case 9:
      Column(io, n.areas, FIELD(exchange_p));
      Column(io, n.areas, FIELD(exchange_q));
      break;
    case 10: Column(io, n.areas, FIELD(connected)); break;
  }
}

template <class Io, class Net>
void MatrixRecord(Io& io, Net& n) {
  auto& m = n.matrix;
  Whole(io, m.diag_g);
  Whole(io, m.diag_b);
  Whole(io, m.off_g);
  Whole(io, m.off_b);
  io(n.c.NEQ);
  io(m.n_factor);
  Whole(io, m.adm_row);
  Whole(io, m.fac_row);
  Whole(io, m.adm_col);
  Whole(io, m.fac_col);
  Whole(io, m.order);
}

template <class Io, class Net>
void BranchRecords(int no, Io& io, Net& n) {
  switch (no) {
    case 12:
      Column(io, n.lines, FIELD(name));
      Column(io, n.lines, FIELD(DELKA));
      Column(io, n.lines, FIELD(from));
      Column(io, n.lines, FIELD(to));
      Column(io, n.lines, FIELD(STAV));
      Column(io, n.lines, FIELD(check_mark));
      Column(io, n.line_own, FIELD(z));
      Column(io, n.line_own, FIELD(B));
      Column(io, n.line_own, FIELD(IMAX));
      break;
    case 13: Column(io, n.lines, FIELD(type)); break;
    case 14: Column(io, n.line_own, FIELD(ratio0)); break;
    case 15: Column(io, n.lines, FIELD(saved_state)); break;
    case 16:
      Column(io, n.trafo2s, FIELD(name));
      Column(io, n.trafo2s, FIELD(to));
      Column(io, n.trafo2s, FIELD(STAV));
      Column(io, n.trafo2s, FIELD(PREVOD));
      Column(io, n.trafo2s, FIELD(NODB));
      Column(io, n.trafo2s, FIELD(letter));
      break;
    case 17: Column(io, n.trafo2s, FIELD(type)); break;
    case 18: Column(io, n.trafo2s, FIELD(saved_state)); break;
    case 19: Column(io, n.trafo2s, FIELD(from)); break;
    case 20:
      Column(io, n.trafo2_own, FIELD(ratio0));
      Column(io, n.trafo2_own, FIELD(earth1));
      Column(io, n.trafo2_own, FIELD(earth2));
      break;
    case 21:
      Column(io, n.trafo2_own, FIELD(SN));
      Column(io, n.trafo2_own, FIELD(UN1));
      Column(io, n.trafo2_own, FIELD(UN2));
      Column(io, n.trafo2_own, FIELD(Ek));
      Column(io, n.trafo2_own, FIELD(Pk));
      Column(io, n.trafo2_own, FIELD(P0));
      Column(io, n.trafo2_own, FIELD(I0));
      Column(io, n.trafo2_own, FIELD(EOD));
      Column(io, n.trafo2_own, FIELD(IN1));
      Column(io, n.trafo2_own, FIELD(IN2));
      Column(io, n.trafo2_own, FIELD(REG));
      Column(io, n.trafo2_own, FIELD(z));
      Column(io, n.trafo2_own, FIELD(zap1));
      Column(io, n.trafo2_own, FIELD(zap2));
      break;
    case 22:
      Column(io, n.trafo3s, FIELD(name));
      Column(io, n.trafo3s, FIELD(STAV));
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3s, [w](auto& x) -> auto& { return x.node[w]; });
      Column(io, n.trafo3s, FIELD(NODB));
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_own, [w](auto& x) -> auto& { return x.SN[w]; });
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_own, [w](auto& x) -> auto& { return x.UN[w]; });
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_own, [w](auto& x) -> auto& { return x.Pk[w]; });
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_own, [w](auto& x) -> auto& { return x.Ek[w]; });
      Column(io, n.trafo3_own, FIELD(P0));
      Column(io, n.trafo3_own, FIELD(I0));
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_own, [w](auto& x) -> auto& { return x.IM[w]; });
      Column(io, n.trafo3_own, FIELD(EODB));
      Column(io, n.trafo3_own, FIELD(REG));
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_own, [w](auto& x) -> auto& { return x.zap[w]; });
      break;
    case 23: Column(io, n.trafo3s, FIELD(type)); break;
    case 24: Column(io, n.trafo3s, FIELD(saved_state)); break;
    case 25:
      Column(io, n.trafo3_own, FIELD(ratio0));
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_own, [w](auto& x) -> auto& { return x.earth[w]; });
      break;
  }
}

template <class Io, class Net>
void TypeRecords(int no, Io& io, Net& n) {
  switch (no) {
    case 26:
      Column(io, n.line_types, FIELD(name));
      Column(io, n.line_types, FIELD(z));
      Column(io, n.line_types, FIELD(B));
      Column(io, n.line_types, FIELD(IMAX));
      break;
    case 27: Column(io, n.line_types, FIELD(ratio0)); break;
    case 28:
      Column(io, n.trafo2_types, FIELD(z));
      Column(io, n.trafo2_types, FIELD(name));
      Column(io, n.trafo2_types, FIELD(letter));
      Column(io, n.trafo2_types, FIELD(SN));
      Column(io, n.trafo2_types, FIELD(UN1));
      Column(io, n.trafo2_types, FIELD(UN2));
      Column(io, n.trafo2_types, FIELD(Ek));
      Column(io, n.trafo2_types, FIELD(Pk));
      Column(io, n.trafo2_types, FIELD(P0));
      Column(io, n.trafo2_types, FIELD(I0));
      Column(io, n.trafo2_types, FIELD(EOD));
      Column(io, n.trafo2_types, FIELD(IN1));
      Column(io, n.trafo2_types, FIELD(IN2));
      Column(io, n.trafo2_types, FIELD(REG));
      Column(io, n.trafo2_types, FIELD(zap1));
      Column(io, n.trafo2_types, FIELD(zap2));
      break;
    case 29:
      Column(io, n.trafo2_types, FIELD(ratio0));
      Column(io, n.trafo2_types, FIELD(earth1));
      Column(io, n.trafo2_types, FIELD(earth2));
      break;
    case 30:
      Column(io, n.trafo3_types, FIELD(name));
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_types, [w](auto& x) -> auto& { return x.SN[w]; });
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_types, [w](auto& x) -> auto& { return x.UN[w]; });
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_types, [w](auto& x) -> auto& { return x.Pk[w]; });
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_types, [w](auto& x) -> auto& { return x.Ek[w]; });
      Column(io, n.trafo3_types, FIELD(P0));
      Column(io, n.trafo3_types, FIELD(I0));
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_types, [w](auto& x) -> auto& { return x.IN[w]; });
      Column(io, n.trafo3_types, FIELD(EOD));
      Column(io, n.trafo3_types, FIELD(REG));
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_types, [w](auto& x) -> auto& { return x.zap[w]; });
      break;
    case 31:
      Column(io, n.trafo3_types, FIELD(ratio0));
      for (int w = 0; w < 3; ++w) Column(io, n.trafo3_types, [w](auto& x) -> auto& { return x.earth[w]; });
      break;
  }
}

template <class Io, class Net>
void SelectionRecords(int no, Io& io, Net& n) {
  auto& s = n.selection;
  switch (no) {
    case 32: Whole(io, s.level_filter); break;
    case 33:
      Whole(io, s.node);
      Whole(io, s.line);
      Whole(io, s.trafo2);
      Whole(io, s.band);
      Whole(io, s.mask);
      break;
    case 34: Whole(io, s.area_filter); break;
    case 35: Whole(io, s.trafo3); break;
  }
}

#undef FIELD

template <class Io, class Net>
void VisitRecord(int no, Io& io, Net& n) {
  if (no == 1) ControlRecord1(io, n.c);
  else if (no == 2) ControlRecord2(io, n.c);
  else if (no <= 10) NodeRecords(no, io, n);
  else if (no == 11) MatrixRecord(io, n);
  else if (no <= 25) BranchRecords(no, io, n);
  else if (no <= 31) TypeRecords(no, io, n);
  else SelectionRecords(no, io, n);
}

// ---- framing ---------------------------------------------------------------------

}  // namespace

std::size_t FrameVariantRecord(const unsigned char* data, int n, unsigned char* out) {
  std::size_t o = 0;
  while (n > kBlockBytes) {
    out[o++] = kBlockContinues;
    std::memcpy(out + o, data, kBlockBytes);
    o += kBlockBytes;
    out[o++] = kBlockContinues;
    data += kBlockBytes;
    n -= kBlockBytes;
  }
  out[o++] = static_cast<unsigned char>(n);
  std::memcpy(out + o, data, static_cast<std::size_t>(n));
  o += static_cast<std::size_t>(n);
  out[o++] = static_cast<unsigned char>(n);
  return o;
}

namespace {

std::string RecordText(const char* what, int no) {
  return std::string(what) + " (ZAZNAM " + std::to_string(no) + ")";
}

// Collects the data bytes of record no starting at pos into rec. Returns
// false with the reason in why.
bool ReadRecord(const unsigned char* data, std::size_t size, std::size_t& pos, int no,
                std::vector<unsigned char>& rec, std::string& why) {
  rec.clear();
  const std::size_t expected = static_cast<std::size_t>(kVariantRecordBytes[no]);
  for (;;) {
    if (pos >= size) {
      why = RecordText("SOUBOR JE ZKRACEN", no);
      return false;
    }
    const unsigned char len = data[pos];
    if (len == kVariantEnd) {
      why = RecordText("PREDCASNA ZNACKA KONCE SOUBORU", no);
      return false;
    }
    if (len > kBlockContinues) {
      why = RecordText("CHYBNY DELKOVY BAJT BLOKU", no);
      return false;
    }
    const std::size_t n = len == kBlockContinues ? kBlockBytes : len;
    if (size - pos < n + 2) {
      why = RecordText("SOUBOR JE ZKRACEN", no);
      return false;
    }
    if (data[pos + 1 + n] != len) {
      why = RecordText("NESOUHLASI DELKOVE BAJTY BLOKU", no);
      return false;
    }
    if (rec.size() + n > expected) {
      why = RecordText("ZAZNAM JE DELSI NEZ MA BYT", no);
      return false;
    }
    rec.insert(rec.end(), data + pos + 1, data + pos + 1 + n);
    pos += n + 2;
    if (len != kBlockContinues) break;
  }
  if (rec.size() != expected) {
    why = RecordText("ZAZNAM JE KRATSI NEZ MA BYT", no);
    return false;
  }
  return true;
}

// ---- the contents a sound file can hold ----------------------------------------------
// Counts and indices address the fixed tables, so a file whose values lie
// outside them would make later code read or write beyond a table.

class RangeCheck {
 public:
  explicit RangeCheck(std::string& why) : why_(why) {}
  bool ok() const { return ok_; }

  void Count(const char* name, int value, int hi) {
    if (!ok_ || (value >= 0 && value <= hi)) return;
    Fail(std::string("POCET ") + name, value, 0, hi);
  }
  void Index(const char* element, int i, const char* name, int value, int lo, int hi) {
    if (!ok_ || (value >= lo && value <= hi)) return;
    Fail(std::string(element) + " " + std::to_string(i) + ": " + name, value, lo, hi);
  }

 private:
  void Fail(const std::string& what, int value, int lo, int hi) {
    ok_ = false;
    why_ = what + " = " + std::to_string(value) + " MIMO ROZSAH " + std::to_string(lo) +
           ".." + std::to_string(hi);
  }
  std::string& why_;
  bool ok_ = true;
};

void CheckCounts(const ControlBlock& c, RangeCheck& k) {
  k.Count("UZLU", c.NUZ, kMaxNodes);
  k.Count("VYPOCETNICH UZLU", c.NNODES, kMaxCompNodes);
  k.Count("NAPAJECU", c.NAP, kMaxSupply);
  k.Count("DODAVEK", c.n_delivery, kMaxDelivery);
  k.Count("ELIMINOVANYCH UZLU", c.NEQ, kMaxCompNodes);
  k.Count("ZKRATOVYCH IMPEDANCI", c.n_short_imp, kMaxShortImp);
  k.Count("SPOJENYCH UZLU", c.n_joined, kMaxNodes);
  k.Count("FIKTIVNICH UZLU", c.n_fict, kMaxFictitious);
  k.Count("FIKTIVNICH UZLU VEDENI", c.n_fict_lines, kMaxFictitious);
  k.Count("FIKTIVNICH UZLU TRAF", c.n_fict_trafo2, kMaxFictitious);
  k.Count("FIKTIVNICH UZLU 3V-TRAF", c.n_fict_trafo3, kMaxFictitious);
  k.Count("HLADIN NAPETI", c.n_levels, kMaxLevels);
  k.Count("ZKRATOVYCH VYKONU", c.n_short_rating, kMaxShortRating);
  k.Count("CHARAKTERISTIK", c.n_load_chars, kMaxLoadChars);
  k.Count("OBLASTI", c.NOBL, kMaxAreas);
  k.Count("VETVI", c.n_branches, kMaxLines + kMaxTrafo2 + kMaxTrafo3);
  k.Count("VEDENI", c.NVED, kMaxLines);
  k.Count("TRAF", c.NT2, kMaxTrafo2);
  k.Count("3V-TRAF", c.NT3, kMaxTrafo3);
  k.Count("VLASTNICH VEDENI", c.n_line_own, kMaxLineOwn);
  k.Count("VLASTNICH TRAF", c.n_trafo2_own, kMaxTrafo2Own);
  k.Count("VLASTNICH 3V-TRAF", c.n_trafo3_own, kMaxTrafo3Own);
  k.Count("TYPU VEDENI", c.n_line_types, kMaxLineTypes);
  k.Count("TYPU TRAF", c.n_trafo2_types, kMaxTrafo2Types);
  k.Count("TYPU 3V-TRAF", c.n_trafo3_types, kMaxTrafo3Types);
  k.Index("VZTAZNY UZEL", 0, "CISLO", c.ref_node, 0, kMaxNodes);
  for (int e = 0; e < 3; ++e) k.Index("KONCE VETVE", e + 1, "UZEL", c.end_nodes[e], 0, kMaxCompNodes);
}

void CheckNodes(const Network& n, RangeCheck& k) {
  for (int i = 1; i <= n.c.NNODES; ++i) {
    const Node& x = n.node(i);
    bool state_ok = x.state == kNodeConnected || x.state == kNodeIsolated ||
                    (x.state >= 1 && x.state <= kMaxNodes);
    if (!state_ok) k.Index("UZEL", i, "STAV", x.state, 1, kMaxNodes);
    k.Index("UZEL", i, "HLADINA NAPETI", x.level, 0, kMaxLevels);
    k.Index("UZEL", i, "OBLAST", x.area, 0, kMaxAreas);
  }
  for (int i = 1; i <= n.c.NUZ; ++i) {
    const Node& x = n.node(i);
    k.Index("UZEL", i, "DODAVKA", x.delivery, 0, kMaxDelivery);
    k.Index("UZEL", i, "NAPAJENI", x.supply, 0, kMaxSupply);
    k.Index("UZEL", i, "CHARAKTERISTIKA", x.load_char, 0, kMaxLoadChars);
    k.Index("UZEL", i, "ZKRATOVA IMPEDANCE", x.short_imp, 0, kMaxShortImp);
    k.Index("UZEL", i, "ZKRATOVY VYKON", x.short_rating, 0, kMaxShortRating);
  }
}

void CheckBranches(const Network& n, RangeCheck& k) {
  for (int i = 1; i <= n.c.NVED; ++i) {
    const Line& l = n.line(i);
    k.Index("VEDENI", i, "POC.UZ", l.from, 0, kMaxCompNodes);
    k.Index("VEDENI", i, "KON.UZ", l.to, 0, kMaxCompNodes);
    k.Index("VEDENI", i, "TYP", l.type, -kMaxLineOwn, kMaxLineTypes);
  }
  for (int i = 1; i <= n.c.NT2; ++i) {
    const Trafo2& t = n.trafo2(i);
    k.Index("TRAFO", i, "POC.UZ", t.from, 0, kMaxCompNodes);
    k.Index("TRAFO", i, "KON.UZ", t.to, 0, kMaxCompNodes);
    k.Index("TRAFO", i, "TYP", t.type, -kMaxTrafo2Own, kMaxTrafo2Types);
  }
  for (int i = 1; i <= n.c.NT3; ++i) {
    const Trafo3& t = n.trafo3(i);
    for (int w = 0; w < 3; ++w) k.Index("3V-TRAFO", i, "UZEL", t.node[w], 0, kMaxCompNodes);
    k.Index("3V-TRAFO", i, "TYP", t.type, -kMaxTrafo3Own, kMaxTrafo3Types);
  }
}

void CheckMatrix(const Network& n, RangeCheck& k) {
  const MatrixBlock& m = n.matrix;
  k.Count("POZIC MATICE", m.n_factor, kMaxOffDiag);
  for (int i = 0; i < kOrderSlots; ++i) {
    k.Index("MATICE RADEK", i + 1, "UKAZATEL", m.adm_row[i], 0, kMaxOffDiag + 1);
    k.Index("ROZKLAD RADEK", i + 1, "UKAZATEL", m.fac_row[i], 0, kMaxOffDiag + 1);
    k.Index("PORADI", i + 1, "UZEL", m.order[i], 0, kMaxCompNodes);
  }
  for (int i = 0; i < kMaxOffDiag; ++i) {
    k.Index("MATICE POZICE", i + 1, "SOUSED", m.adm_col[i], 0, kMaxCompNodes);
    k.Index("ROZKLAD POZICE", i + 1, "SOUSED", m.fac_col[i], 0, kMaxCompNodes);
  }
}

// The floating-point fields of a record, visited as the coders see them:
// a NaN or an infinity is no value the model can hold, whatever the slot.
class FiniteCheck {
 public:
  bool ok() const { return ok_; }

  template <class T>
  void operator()(const T&) {}  // integers, letters and names
  void operator()(const float& v) { ok_ = ok_ && std::isfinite(v); }
  void operator()(const double& v) { ok_ = ok_ && std::isfinite(v); }
  void operator()(const PairF& p) {
    (*this)(p.re);
    (*this)(p.im);
  }

 private:
  bool ok_ = true;
};

bool CheckFinite(const Network& n, std::string& why) {
  for (int no = 1; no <= kVariantRecords; ++no) {
    FiniteCheck k;
    VisitRecord(no, k, n);
    if (!k.ok()) {
      why = RecordText("HODNOTA NENI KONECNE CISLO", no);
      return false;
    }
  }
  return true;
}

bool CheckContents(const Network& n, std::string& why) {
  RangeCheck k(why);
  CheckCounts(n.c, k);
  if (!k.ok()) return false;  // the per-element checks rely on the counts
  CheckNodes(n, k);
  CheckBranches(n, k);
  CheckMatrix(n, k);
  return k.ok() && CheckFinite(n, why);
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes, int& err) {
  // A sound variant file has a fixed size; anything much larger is refused
  // without reading it all.
  constexpr std::size_t kReadLimit = 4 * kVariantFileBytes;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    err = errno;
    return false;
  }
  bytes.clear();
  unsigned char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > kReadLimit) break;
  }
  close(fd);
  return true;
}

// The file name as it fits into a message line of the given room: a long
// path keeps its end, where the name is.
std::string FitName(const std::string& path, std::size_t room) {
  if (path.size() <= room) return path;
  return "..." + path.substr(path.size() - (room - 3));
}

}  // namespace

VariantImage EncodeVariant(const Network& net) {
  VariantImage image{};
  std::size_t o = 0;
  image[o++] = kVariantMark;
  unsigned char rec[kLargestRecord];
  for (int no = 1; no <= kVariantRecords; ++no) {
    FieldWriter w(rec, kLargestRecord);
    VisitRecord(no, w, net);
    assert(!w.overflow() && w.size() == kVariantRecordBytes[no]);
    o += FrameVariantRecord(rec, kVariantRecordBytes[no], image.data() + o);
  }
  image[o++] = kVariantEnd;
  assert(o == kVariantFileBytes);
  return image;
}

bool DecodeVariant(const unsigned char* data, std::size_t size, Network& net, std::string& why) {
  if (size == 0 || data[0] != kVariantMark) {
    why = "NENI TO VARIANTNI SOUBOR (CHYBI ZNACKA K)";
    return false;
  }
  // Fields the file does not hold keep their values from the current model.
  auto scratch = std::make_unique<Network>(net);
  std::size_t pos = 1;
  std::vector<unsigned char> rec;
  rec.reserve(kLargestRecord);
  for (int no = 1; no <= kVariantRecords; ++no) {
    if (!ReadRecord(data, size, pos, no, rec, why)) return false;
    FieldReader r(rec.data(), static_cast<int>(rec.size()));
    VisitRecord(no, r, *scratch);
    if (r.overflow() || r.used() != kVariantRecordBytes[no]) {
      why = RecordText("CHYBNA DELKA ZAZNAMU", no);
      return false;
    }
  }
  if (pos >= size || data[pos] != kVariantEnd) {
    why = "CHYBI ZNACKA KONCE SOUBORU";
    return false;
  }
  if (pos + 1 != size) {
    why = "ZA ZNACKOU KONCE SOUBORU JSOU DALSI DATA";
    return false;
  }
  if (!CheckContents(*scratch, why)) return false;
  net = *scratch;
  return true;
}

VariantStatus SaveVariantFile(const Network& net, const std::string& path, std::string* error) {
  const VariantImage image = EncodeVariant(net);
  std::string why;
  std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  if (!WriteFileAtomically(path, bytes, why)) {
    if (error != nullptr) *error = why;
    return VariantStatus::kCannotWrite;
  }
  return VariantStatus::kOk;
}

VariantStatus LoadVariantFile(Network& net, const std::string& path) {
  std::vector<unsigned char> bytes;
  int err = 0;
  if (!ReadWholeFile(path, bytes, err)) {
    ShowMessage(net, 3, kToScreen | kToReport, "NELZE CIST SOUBOR " + FitName(path, 52));
    ShowMessage(net, 0, kToScreen | kToReport, std::string("  ") + std::strerror(err));
    return VariantStatus::kCannotOpen;
  }
  std::string why;
  if (!DecodeVariant(bytes.data(), bytes.size(), net, why)) {
    ShowMessage(net, 3, kToScreen | kToReport,
                "NELZE NACIST VARIANTNI SOUBOR " + FitName(path, 40));
    ShowMessage(net, 0, kToScreen | kToReport, "  " + why);
    return VariantStatus::kDamaged;
  }
  return VariantStatus::kOk;
}

namespace {

// A text of a loaded file with its control characters blanked, as every
// reader shows its texts; NUL padding stays, so that a file saved again is
// the file that was read.
template <std::size_t N>
void BlankControls(FixedText<N>& text) {
  for (char& ch : text.c)
    if (ch != '\0') ch = PrintableOrBlank(ch);
}

// Every text of the model that a screen or a report shows.
void BlankControlsOfTexts(Network& net) {
  ControlBlock& c = net.c;
  for (auto* t : {&c.type_title, &c.network_name, &c.version_name, &c.base_file, &c.report_file,
                  &c.type_file, &c.output_file, &c.other_file})
    BlankControls(*t);
  BlankControls(c.date_text);
  BlankControls(c.time_text);
  BlankControls(c.message);
  BlankControls(c.ref_name);
  for (Node& n : net.nodes) BlankControls(n.name);
  for (Line& l : net.lines) BlankControls(l.name);
  for (Trafo2& t : net.trafo2s) BlankControls(t.name);
  for (Trafo3& t : net.trafo3s) BlankControls(t.name);
  for (LineType& t : net.line_types) BlankControls(t.name);
  for (Trafo2Type& t : net.trafo2_types) BlankControls(t.name);
  for (Trafo3Type& t : net.trafo3_types) BlankControls(t.name);
  for (FixedText<6>& mask : net.selection.mask) BlankControls(mask);
}

}  // namespace

// The file holds the model as it was at the moment of saving, computed
// values included. What the next computation starts from is all data: the
// parameters (NIMN, NIMX, PJAK, the start-value mode) as the work had left
// them, and the voltages, which only the start-value mode 'P' uses. The
// supply states and the computed deliveries are set again by every start.
// The error flag and the note of a reported arithmetic failure belong to the
// run that saved the file: a loaded variant starts without them, so that it
// computes (and fails, if it does) as the network it was saved from.
void FinishVariantLoad(Network& net) {
  net.c.check_request = 0;
  net.c.order_request = 0;
  net.c.config_request = 0;
  net.c.error = 0;
  net.c.numeric_reported = 0;
  // Voltages in the file are start values, not results of this network yet.
  net.c.results_valid = 0;
  BlankControlsOfTexts(net);
}

bool IsVariantFile(const std::string& path) {
  bool too_large = false;
  if (const std::shared_ptr<const HeldInput> held = HeldInputFile(path, &too_large))
    return !held->bytes.empty() && static_cast<unsigned char>(held->bytes[0]) == kVariantMark;
  if (!too_large) return false;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  unsigned char first = 0;
  ssize_t n;
  do {
    n = read(fd, &first, 1);
  } while (n < 0 && errno == EINTR);
  close(fd);
  return n == 1 && first == kVariantMark;
}

}  // namespace sitcalc
