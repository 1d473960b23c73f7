#include "model/variant_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/atomic_file.h"
#include "model/message.h"

namespace sitcalc {

namespace {

// Size of the buffer EncodeVariant builds a record in. A record that grows beyond it needs a
// larger value here as well as a new length in kVariantRecordBytes.
constexpr int kLargestRecord = 3400;

// ---- field coders ------------------------------------------------------------

// A real's integer part as the wide file's integer fields hold it: rounded,
// within 32 bits (0 for no number).
int32_t WholeWithin32Bits(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp<double>(std::round(v), INT32_MIN, INT32_MAX));
}
// Both coders see the model through the same record descriptions below, so
// the order written is by construction the order read.

// The integer widths of a file version: the classic file gives each
// integer field the width its description names; the wide file (version 2)
// writes every integer as a 32-bit two's complement.
enum class Widths { kClassic, kWide };

class FieldWriter {
 public:
  FieldWriter(unsigned char* out, std::size_t capacity, Widths widths = Widths::kClassic)
      : out_(out), cap_(capacity), wide_(widths == Widths::kWide) {}
  std::size_t size() const { return pos_; }
  bool overflow() const { return overflow_; }
  // True once an integer did not fit the width its field has in the file.
  bool unfit() const { return unfit_; }

  // A real that the records keep in an integer field of width W (QKOMP and
  // the reactive limits): the classic file holds it only when it is whole
  // and fits the width; the wide file holds it rounded (within 32 bits),
  // and its exact value in the record of reals after the 35 when that
  // differs (see RealsRecord).
  template <class W>
  void Field(const float& v) {
    if (wide_) {
      Field<W>(WholeWithin32Bits(v));
      return;
    }
    const bool fits = v == std::trunc(v) && v >= static_cast<float>(std::numeric_limits<W>::min()) &&
                      v <= static_cast<float>(std::numeric_limits<W>::max());
    if (!fits) {  // NaN and the infinities too
      unfit_ = true;
      Field<W>(0);
      return;
    }
    Field<W>(static_cast<long long>(v));
  }

  // An integer field written in the file's width W (the wide file: 32 bits),
  // whatever its type in memory.
  template <class W, class T>
  void Field(const T& v) {
    static_assert(std::is_integral_v<W> && std::is_integral_v<T>);
    if (wide_) {
      if (!std::in_range<int32_t>(v)) unfit_ = true;
      U32(static_cast<uint32_t>(static_cast<int32_t>(v)));
      return;
    }
    if (!std::in_range<W>(v)) unfit_ = true;
    const W w = static_cast<W>(v);
    if constexpr (sizeof(W) == 1) Byte(static_cast<unsigned char>(w));
    else if constexpr (sizeof(W) == 2) U16(static_cast<uint16_t>(w));
    else U32(static_cast<uint32_t>(w));
  }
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
  // Past the capacity the byte is dropped and the position stays put, so nothing is written
  // outside the buffer and size() stops at the capacity.
  void Byte(unsigned char b) {
    if (pos_ >= cap_) {
      overflow_ = true;
      return;
    }
    out_[pos_++] = b;
  }
  // Splitting by shifts fixes the order as low byte first on every machine: hex 1234 becomes 34,
  // 12.
  void U16(uint16_t u) {
    Byte(static_cast<unsigned char>(u & 0xFF));
    Byte(static_cast<unsigned char>(u >> 8));
  }
  void U32(uint32_t u) {
    U16(static_cast<uint16_t>(u & 0xFFFF));
    U16(static_cast<uint16_t>(u >> 16));
  }

  unsigned char* out_;
  std::size_t cap_;
  std::size_t pos_ = 0;
  bool wide_;
  bool overflow_ = false;
  bool unfit_ = false;
};

class FieldReader {
 public:
  FieldReader(const unsigned char* in, std::size_t size, Widths widths = Widths::kClassic)
      : in_(in), size_(size), wide_(widths == Widths::kWide) {}
  std::size_t used() const { return pos_; }
  bool overflow() const { return overflow_; }
  // True once a wide integer did not fit the field's type in memory.
  bool unfit() const { return unfit_; }

  // A real kept in an integer field (see FieldWriter).
  template <class W>
  void Field(float& v) {
    int32_t whole = 0;
    Field<W>(whole);
    v = static_cast<float>(whole);
  }

  // An integer field read in the file's width W (the wide file: 32 bits)
  // into its type in memory.
  template <class W, class T>
  void Field(T& v) {
    static_assert(std::is_integral_v<W> && std::is_integral_v<T> && sizeof(W) <= 4);
    if (wide_) {
      const auto x = static_cast<int32_t>(U32());
      if (!std::in_range<T>(x)) unfit_ = true;
      v = static_cast<T>(x);
      return;
    }
    if constexpr (sizeof(W) == 1) v = static_cast<T>(static_cast<W>(Byte()));
    else if constexpr (sizeof(W) == 2) v = static_cast<T>(static_cast<W>(U16()));
    else v = static_cast<T>(static_cast<W>(U32()));
  }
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
  // Past the end it yields 0 and raises the flag, so a visit runs to its end without reading
  // outside the record; the caller must test overflow() before using the values.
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
  std::size_t size_;
  std::size_t pos_ = 0;
  bool wide_;
  bool overflow_ = false;
  bool unfit_ = false;
};

// Counts the data bytes the fields visited take in the file, without
// touching them: what a record of a given layout must hold.
class SizeCounter {
 public:
  explicit SizeCounter(Widths widths) : wide_(widths == Widths::kWide) {}
  std::size_t size() const { return size_; }

  template <class W, class T>
  void Field(const T&) {
    size_ += wide_ ? 4 : sizeof(W);
  }
  void operator()(const char&) { size_ += 1; }
  void operator()(const float&) { size_ += 4; }
  void operator()(const double&) { size_ += 8; }
  void operator()(const PairF&) { size_ += 8; }
  template <std::size_t N>
  void operator()(const FixedText<N>&) {
    size_ += N;
  }
  // count fields of type T (an integer in the file's width W).
  template <class W, class T>
  void Fields(std::size_t count) {
    SizeCounter one(wide_ ? Widths::kWide : Widths::kClassic);
    const T probe{};
    if constexpr (std::is_void_v<W>) one(probe);
    else one.template Field<W>(probe);
    size_ += count * one.size();
  }

 private:
  bool wide_;
  std::size_t size_ = 0;
};

// One field, in the file's width W for an integer (W void: a real, a letter,
// a name or a pair, written as it is).
template <class W, class Io, class T>
void Put(Io& io, T& v) {
  if constexpr (std::is_void_v<W>) io(v);
  else io.template Field<W>(v);
}

// One field of the first `count` entries of a table, in index order. The
// layout says how many entries of each table the file holds (the table in
// memory has at least as many).
template <class W = void, class Io, class Table, class Field>
void Column(Io& io, Table& table, int count, Field field) {
  if constexpr (std::is_same_v<Io, SizeCounter>) {
    io.template Fields<W, std::remove_cvref_t<decltype(field(table[0]))>>(static_cast<std::size_t>(count));
  } else {
    assert(count >= 0 && static_cast<std::size_t>(count) <= std::size(table));
    for (int i = 0; i < count; ++i) Put<W>(io, field(table[static_cast<std::size_t>(i)]));
  }
}
template <class W = void, class Io, class T, std::size_t N>
void Whole(Io& io, T (&array)[N]) {
  for (auto& v : array) Put<W>(io, v);
}

#define FIELD(member) [](auto& x) -> auto& { return x.member; }

// ---- the records ---------------------------------------------------------------

// Slots of the file the model keeps nothing in: written as 0, read and
// dropped.
template <class Io>
void UnkeptI16(Io& io, int n) {
  for (int i = 0; i < n; ++i) {
    int16_t v = 0;
    io.template Field<int16_t>(v);
  }
}

// The integer widths of the file.
using I16 = int16_t;
using I8 = int8_t;
using U8 = uint8_t;

template <class Io, class C>
void ControlRecord1(Io& io, C& c) {
  auto i16 = [&io](auto& v) { io.template Field<I16>(v); };
  io(c.EDP), io(c.EDQ), io(c.EDS), io(c.EPSU), io(c.reserved_r);
  i16(c.n_load_chars), io(c.RKP), io(c.RKQ);
  i16(c.NTM), i16(c.NIMX), i16(c.NIMN), i16(c.NUZ), i16(c.NNODES);
  Whole<I16>(io, c.conn_counts);
  i16(c.NAP), i16(c.n_delivery), i16(c.NEQ), i16(c.n_short_imp), i16(c.n_joined);
  i16(c.n_fict), i16(c.n_fict_lines), i16(c.n_fict_trafo2);
  Whole<I16>(io, c.n_fict_reserved);
  i16(c.n_fict_trafo3), i16(c.n_levels), i16(c.n_short_rating), i16(c.work1);
  i16(c.NOBL), i16(c.ref_node), i16(c.n_branches), i16(c.NVED), i16(c.work2);
  i16(c.NVAZ), i16(c.NT2), i16(c.NTW), i16(c.NSR), i16(c.NT3), i16(c.NGN), i16(c.NMT);
  i16(c.n_line_own), i16(c.n_trafo2_own), i16(c.n_trafo3_own);
  Whole<I16>(io, c.work6);
  i16(c.n_line_types), i16(c.n_trafo2_types), i16(c.type_count5), i16(c.type_count6);
  i16(c.n_trafo3_types), i16(c.type_count3), i16(c.type_count7);
  i16(c.load_char_limit), i16(c.CZV), i16(c.name_width), i16(c.error);
  i16(c.input_unit), i16(c.report_unit), i16(c.output_unit), i16(c.log_unit);
  Whole<I16>(io, c.end_nodes);
  i16(c.line_counter);
  UnkeptI16(io, 4);  // screen rows: the screen's state, not the network's
  i16(c.VERSE);
}

template <class Io, class C>
void ControlRecord2(Io& io, C& c) {
  auto i16 = [&io](auto& v) { io.template Field<I16>(v); };
  auto u8 = [&io](auto& v) { io.template Field<U8>(v); };
  i16(c.page_state), i16(c.NRS), i16(c.NZR);
  u8(c.check_request), u8(c.order_request), u8(c.config_request), u8(c.PJAK);
  u8(c.echo_input), u8(c.log_on), u8(c.numeric_reported), u8(c.header_pending);
  Whole<U8>(io, c.flags_more);
  io(c.type_title), io(c.network_name), io(c.version_name);
  io(c.date_text), io(c.time_text), io(c.message);
  io(c.base_file), io(c.report_file), io(c.type_file), io(c.output_file), io(c.other_file);
  io(c.warning_mark), io(c.answer), io(c.record_letter), io(c.start_mode);
  io(c.qlimit_mode), io(c.JEDV);
  Whole(io, c.flag_chars);
  io(c.ref_name);
}

// How many entries of each table the records hold. The classic file holds
// the classic slots of every table, used or not; the wide file the entries
// in use (the counts of the control block), which its header names.
struct RecordLayout {
  int nodes;           // fields of network nodes; the node selection flags
  int comp_nodes;      // fields of every computational node; matrix rows
  int fictitious;      // the most fictitious nodes
  int row_slots;       // row pointers and elimination order
  int positions;       // off-diagonal matrix positions
  int deliveries, supplies, levels, load_chars, short_imps, short_ratings, areas;
  int lines, line_own, trafo2s, trafo2_own, trafo3s, trafo3_own;
  int line_types, trafo2_types, trafo3_types;

  bool operator==(const RecordLayout&) const = default;
};

constexpr RecordLayout kClassicLayout = {
    kMaxNodes,     kMaxCompNodes, kMaxFictitious, kOrderSlots,  kMaxOffDiag,   kMaxDelivery,
    kMaxSupply,    kMaxLevels,    kMaxLoadChars,  kMaxShortImp, kMaxShortRating, kMaxAreas,
    kMaxLines,     kMaxLineOwn,   kMaxTrafo2,     kMaxTrafo2Own, kMaxTrafo3,    kMaxTrafo3Own,
    kMaxLineTypes, kMaxTrafo2Types, kMaxTrafo3Types};

template <class Io, class Net>
void NodeRecords(int no, Io& io, Net& n, const RecordLayout& L) {
  switch (no) {
    case 3:
      Column(io, n.nodes, L.nodes, FIELD(name));
      Column(io, n.nodes, L.nodes, FIELD(PODB));
      Column(io, n.nodes, L.nodes, FIELD(QODB));
      Column(io, n.nodes, L.comp_nodes, FIELD(U));
      Column(io, n.nodes, L.comp_nodes, FIELD(angle));
      Column<I16>(io, n.nodes, L.comp_nodes, FIELD(state));
      Column<I16>(io, n.nodes, L.nodes, FIELD(QKOMP));
      break;
    case 4: Column<U8>(io, n.nodes, L.comp_nodes, FIELD(auto_isolated)); break;
    case 5: Column<I8>(io, n.nodes, L.nodes, FIELD(group)); break;
    case 6:
      Column<I16>(io, n.nodes, L.nodes, FIELD(delivery));
      Column(io, n.deliveries, L.deliveries, FIELD(PDOD));
      Column(io, n.deliveries, L.deliveries, FIELD(QDOD));
      Column<I16>(io, n.nodes, L.nodes, FIELD(supply));
      Column(io, n.supplies, L.supplies, FIELD(EZAD));
      Column<I16>(io, n.supplies, L.supplies, FIELD(QMIN));
      Column<I16>(io, n.supplies, L.supplies, FIELD(QMAX));
      Column<I8>(io, n.nodes, L.comp_nodes, FIELD(level));
      Column(io, n.levels, L.levels, FIELD(UJMEN));
      Column<I8>(io, n.nodes, L.nodes, FIELD(load_char));
      Column(io, n.load_chars, L.load_chars, FIELD(KP));
      Column(io, n.load_chars, L.load_chars, FIELD(KQ));
      Column<I8>(io, n.supplies, L.supplies, FIELD(source_state));
      break;
    case 7:
      Column<I16>(io, n.nodes, L.nodes, FIELD(short_imp));
      Column(io, n.short_imps, L.short_imps, FIELD(z1));
      Column(io, n.short_imps, L.short_imps, FIELD(z0));
      Column<I8>(io, n.nodes, L.nodes, FIELD(short_rating));
      Column<I16>(io, n.short_ratings, L.short_ratings, FIELD(S3MAX));
      Column<I16>(io, n.short_ratings, L.short_ratings, FIELD(S1MAX));
      break;
    case 8: Column<I8>(io, n.nodes, L.comp_nodes, FIELD(area)); break;
    case 9:
      Column(io, n.areas, L.areas, FIELD(exchange_p));
      Column(io, n.areas, L.areas, FIELD(exchange_q));
      break;
    case 10: Column<U8>(io, n.areas, L.areas, FIELD(connected)); break;
  }
}

template <class Io, class Net>
void MatrixRecord(Io& io, Net& n, const RecordLayout& L) {
  auto& m = n.matrix;
  auto self = [](auto& x) -> auto& { return x; };
  Column(io, m.diag_g, L.comp_nodes, self);
  Column(io, m.diag_b, L.comp_nodes, self);
  Column(io, m.off_g, L.positions, self);
  Column(io, m.off_b, L.positions, self);
  io.template Field<I16>(n.c.NEQ);
  io.template Field<I16>(m.n_factor);
  Column<I16>(io, m.adm_row, L.row_slots, self);
  Column<I16>(io, m.fac_row, L.row_slots, self);
  Column<I16>(io, m.adm_col, L.positions, self);
  Column<I16>(io, m.fac_col, L.positions, self);
  Column<I16>(io, m.order, L.row_slots, self);
}

template <class Io, class Net>
void LineRecords(int no, Io& io, Net& n, const RecordLayout& L) {
  const int kL = L.lines, kO = L.line_own;
  switch (no) {
    case 12:
      Column(io, n.lines, kL, FIELD(name));
      Column(io, n.lines, kL, FIELD(DELKA));
      Column<I16>(io, n.lines, kL, FIELD(from));
      Column<I16>(io, n.lines, kL, FIELD(to));
      Column<I8>(io, n.lines, kL, FIELD(STAV));
      Column<U8>(io, n.lines, kL, FIELD(check_mark));
      Column(io, n.line_own, kO, FIELD(z));
      Column(io, n.line_own, kO, FIELD(B));
      Column<I16>(io, n.line_own, kO, FIELD(IMAX));
      break;
    case 13: Column<I8>(io, n.lines, kL, FIELD(type)); break;
    case 14: Column(io, n.line_own, kO, FIELD(ratio0)); break;
    case 15: Column<I8>(io, n.lines, kL, FIELD(saved_state)); break;
  }
}

template <class Io, class Net>
void Trafo2Records(int no, Io& io, Net& n, const RecordLayout& L) {
  const int kT = L.trafo2s, kO = L.trafo2_own;
  switch (no) {
    case 16:
      Column(io, n.trafo2s, kT, FIELD(name));
      Column<I16>(io, n.trafo2s, kT, FIELD(to));
      Column<I8>(io, n.trafo2s, kT, FIELD(STAV));
      Column(io, n.trafo2s, kT, FIELD(PREVOD));
      Column<I16>(io, n.trafo2s, kT, FIELD(NODB));
      Column(io, n.trafo2s, kT, FIELD(letter));
      break;
    case 17: Column<I8>(io, n.trafo2s, kT, FIELD(type)); break;
    case 18: Column<I8>(io, n.trafo2s, kT, FIELD(saved_state)); break;
    case 19: Column<I16>(io, n.trafo2s, kT, FIELD(from)); break;
    case 20:
      Column(io, n.trafo2_own, kO, FIELD(ratio0));
      Column(io, n.trafo2_own, kO, FIELD(earth1));
      Column(io, n.trafo2_own, kO, FIELD(earth2));
      break;
    case 21:
      Column(io, n.trafo2_own, kO, FIELD(SN));
      Column(io, n.trafo2_own, kO, FIELD(UN1));
      Column(io, n.trafo2_own, kO, FIELD(UN2));
      Column(io, n.trafo2_own, kO, FIELD(Ek));
      Column(io, n.trafo2_own, kO, FIELD(Pk));
      Column(io, n.trafo2_own, kO, FIELD(P0));
      Column(io, n.trafo2_own, kO, FIELD(I0));
      Column(io, n.trafo2_own, kO, FIELD(EOD));
      Column<I16>(io, n.trafo2_own, kO, FIELD(IN1));
      Column<I16>(io, n.trafo2_own, kO, FIELD(IN2));
      Column(io, n.trafo2_own, kO, FIELD(REG));
      Column(io, n.trafo2_own, kO, FIELD(z));
      Column(io, n.trafo2_own, kO, FIELD(zap1));
      Column(io, n.trafo2_own, kO, FIELD(zap2));
      break;
  }
}

// The three windings' values of a field, winding by winding.
#define WINDINGS(W, table, count, member)                                   \
  for (int w = 0; w < 3; ++w)                                               \
    Column<W>(io, table, count, [w](auto& x) -> auto& { return x.member[w]; })

template <class Io, class Net>
void Trafo3Records(int no, Io& io, Net& n, const RecordLayout& L) {
  const int kT = L.trafo3s, kO = L.trafo3_own;
  switch (no) {
    case 22:
      Column(io, n.trafo3s, kT, FIELD(name));
      Column<I8>(io, n.trafo3s, kT, FIELD(STAV));
      WINDINGS(I16, n.trafo3s, kT, node);
      Column<I8>(io, n.trafo3s, kT, FIELD(NODB));
      WINDINGS(void, n.trafo3_own, kO, SN);
      WINDINGS(void, n.trafo3_own, kO, UN);
      WINDINGS(void, n.trafo3_own, kO, Pk);
      WINDINGS(void, n.trafo3_own, kO, Ek);
      Column(io, n.trafo3_own, kO, FIELD(P0));
      Column(io, n.trafo3_own, kO, FIELD(I0));
      WINDINGS(I16, n.trafo3_own, kO, IM);
      Column(io, n.trafo3_own, kO, FIELD(EODB));
      Column(io, n.trafo3_own, kO, FIELD(REG));
      WINDINGS(void, n.trafo3_own, kO, zap);
      break;
    case 23: Column<I8>(io, n.trafo3s, kT, FIELD(type)); break;
    case 24: Column<I8>(io, n.trafo3s, kT, FIELD(saved_state)); break;
    case 25:
      Column(io, n.trafo3_own, kO, FIELD(ratio0));
      WINDINGS(void, n.trafo3_own, kO, earth);
      break;
  }
}

template <class Io, class Net>
void BranchRecords(int no, Io& io, Net& n, const RecordLayout& L) {
  if (no <= 15) LineRecords(no, io, n, L);
  else if (no <= 21) Trafo2Records(no, io, n, L);
  else Trafo3Records(no, io, n, L);
}

template <class Io, class Net>
void TypeRecords(int no, Io& io, Net& n, const RecordLayout& L) {
  const int kL = L.line_types, kT2 = L.trafo2_types, kT3 = L.trafo3_types;
  switch (no) {
    case 26:
      Column(io, n.line_types, kL, FIELD(name));
      Column(io, n.line_types, kL, FIELD(z));
      Column(io, n.line_types, kL, FIELD(B));
      Column<I16>(io, n.line_types, kL, FIELD(IMAX));
      break;
    case 27: Column(io, n.line_types, kL, FIELD(ratio0)); break;
    case 28:
      Column(io, n.trafo2_types, kT2, FIELD(z));
      Column(io, n.trafo2_types, kT2, FIELD(name));
      Column(io, n.trafo2_types, kT2, FIELD(letter));
      Column(io, n.trafo2_types, kT2, FIELD(SN));
      Column(io, n.trafo2_types, kT2, FIELD(UN1));
      Column(io, n.trafo2_types, kT2, FIELD(UN2));
      Column(io, n.trafo2_types, kT2, FIELD(Ek));
      Column(io, n.trafo2_types, kT2, FIELD(Pk));
      Column(io, n.trafo2_types, kT2, FIELD(P0));
      Column(io, n.trafo2_types, kT2, FIELD(I0));
      Column(io, n.trafo2_types, kT2, FIELD(EOD));
      Column<I16>(io, n.trafo2_types, kT2, FIELD(IN1));
      Column<I16>(io, n.trafo2_types, kT2, FIELD(IN2));
      Column(io, n.trafo2_types, kT2, FIELD(REG));
      Column(io, n.trafo2_types, kT2, FIELD(zap1));
      Column(io, n.trafo2_types, kT2, FIELD(zap2));
      break;
    case 29:
      Column(io, n.trafo2_types, kT2, FIELD(ratio0));
      Column(io, n.trafo2_types, kT2, FIELD(earth1));
      Column(io, n.trafo2_types, kT2, FIELD(earth2));
      break;
    case 30:
      Column(io, n.trafo3_types, kT3, FIELD(name));
      WINDINGS(void, n.trafo3_types, kT3, SN);
      WINDINGS(void, n.trafo3_types, kT3, UN);
      WINDINGS(void, n.trafo3_types, kT3, Pk);
      WINDINGS(void, n.trafo3_types, kT3, Ek);
      Column(io, n.trafo3_types, kT3, FIELD(P0));
      Column(io, n.trafo3_types, kT3, FIELD(I0));
      WINDINGS(I16, n.trafo3_types, kT3, IN);
      Column(io, n.trafo3_types, kT3, FIELD(EOD));
      Column(io, n.trafo3_types, kT3, FIELD(REG));
      WINDINGS(void, n.trafo3_types, kT3, zap);
      break;
    case 31:
      Column(io, n.trafo3_types, kT3, FIELD(ratio0));
      WINDINGS(void, n.trafo3_types, kT3, earth);
      break;
  }
}

#undef WINDINGS

template <class Io, class Net>
void SelectionRecords(int no, Io& io, Net& n, const RecordLayout& L) {
  auto& s = n.selection;
  auto self = [](auto& x) -> auto& { return x; };
  switch (no) {
    case 32: Whole<I16>(io, s.level_filter); break;
    case 33:
      Column<U8>(io, s.node, L.nodes, self);
      Column<U8>(io, s.line, L.lines, self);
      Column<U8>(io, s.trafo2, L.trafo2s, self);
      Whole<I16>(io, s.band);
      Whole(io, s.mask);
      break;
    case 34: Whole<I16>(io, s.area_filter); break;
    case 35: Column<U8>(io, s.trafo3, L.trafo3s, self); break;
  }
}

#undef FIELD

template <class Io, class Net>
void VisitRecord(int no, Io& io, Net& n, const RecordLayout& L) {
  if (no == 1) ControlRecord1(io, n.c);
  else if (no == 2) ControlRecord2(io, n.c);
  else if (no <= 10) NodeRecords(no, io, n, L);
  else if (no == 11) MatrixRecord(io, n, L);
  else if (no <= 25) BranchRecords(no, io, n, L);
  else if (no <= 31) TypeRecords(no, io, n, L);
  else SelectionRecords(no, io, n, L);
}

// ---- framing ---------------------------------------------------------------------

}  // namespace

std::size_t FrameVariantRecord(const unsigned char* data, std::size_t n, unsigned char* out) {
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
  if (n > 0) std::memcpy(out + o, data, n);  // an empty record may have no data at all
  o += n;
  out[o++] = static_cast<unsigned char>(n);
  return o;
}

namespace {

// Where a message says the fault lies: "(ZAZNAM n)", or the header's name.
std::string RecordLabel(int no) { return "ZAZNAM " + std::to_string(no); }
constexpr const char* kHeaderLabel = "ZAHLAVI";

std::string RecordText(const char* what, const std::string& label) {
  return std::string(what) + " (" + label + ")";
}
std::string RecordText(const char* what, int no) { return RecordText(what, RecordLabel(no)); }

// Collects the data bytes of one record of `expected` bytes starting at pos
// into rec. Returns false with the reason in why, naming the record by label.
bool ReadRecord(const unsigned char* data, std::size_t size, std::size_t& pos,
                std::size_t expected, const std::string& label,
                std::vector<unsigned char>& rec, std::string& why) {
  rec.clear();
  for (;;) {
    if (pos >= size) {
      why = RecordText("SOUBOR JE ZKRACEN", label);
      return false;
    }
    const unsigned char len = data[pos];
    if (len == kVariantEnd) {
      why = RecordText("PREDCASNA ZNACKA KONCE SOUBORU", label);
      return false;
    }
    if (len > kBlockContinues) {
      why = RecordText("CHYBNY DELKOVY BAJT BLOKU", label);
      return false;
    }
    const std::size_t n = len == kBlockContinues ? kBlockBytes : len;
    if (size - pos < n + 2) {
      why = RecordText("SOUBOR JE ZKRACEN", label);
      return false;
    }
    if (data[pos + 1 + n] != len) {
      why = RecordText("NESOUHLASI DELKOVE BAJTY BLOKU", label);
      return false;
    }
    if (rec.size() + n > expected) {
      why = RecordText("ZAZNAM JE DELSI NEZ MA BYT", label);
      return false;
    }
    rec.insert(rec.end(), data + pos + 1, data + pos + 1 + n);
    pos += n + 2;
    if (len != kBlockContinues) break;
  }
  if (rec.size() != expected) {
    why = RecordText("ZAZNAM JE KRATSI NEZ MA BYT", label);
    return false;
  }
  return true;
}

// The end mark closes the file and nothing follows it.
bool CheckEndMark(const unsigned char* data, std::size_t size, std::size_t pos, std::string& why) {
  if (pos >= size || data[pos] != kVariantEnd) {
    why = "CHYBI ZNACKA KONCE SOUBORU";
    return false;
  }
  if (pos + 1 != size) {
    why = "ZA ZNACKOU KONCE SOUBORU JSOU DALSI DATA";
    return false;
  }
  return true;
}

// ---- the contents a sound file can hold ----------------------------------------------
// Counts and indices address the fixed tables, so a file whose values lie
// outside them would make later code read or write beyond a table.

class RangeCheck {
 public:
  // Keeps a reference to the caller's text and fills it at the first failure. After that the tests
  // do nothing, so the reason given is the first one found.
  explicit RangeCheck(std::string& why) : why_(why) {}
  bool ok() const { return ok_; }

  void Count(const char* name, int value, int hi) {
    if (!ok_ || (value >= 0 && value <= hi)) return;
    Fail(std::string("POCET ") + name, value, 0, hi);
  }
  // Both limits are allowed values. With a limit of 9, an area of 12 at node 4 reads "UZEL 4:
  // OBLAST = 12 MIMO ROZSAH 0..9".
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

void CheckCounts(const ControlBlock& c, const RecordLayout& L, RangeCheck& k) {
  k.Count("UZLU", c.NUZ, L.nodes);
  k.Count("VYPOCETNICH UZLU", c.NNODES, L.comp_nodes);
  k.Count("NAPAJECU", c.NAP, L.supplies);
  k.Count("DODAVEK", c.n_delivery, L.deliveries);
  k.Count("ELIMINOVANYCH UZLU", c.NEQ, L.comp_nodes);
  k.Count("ZKRATOVYCH IMPEDANCI", c.n_short_imp, L.short_imps);
  k.Count("SPOJENYCH UZLU", c.n_joined, L.nodes);
  k.Count("FIKTIVNICH UZLU", c.n_fict, L.fictitious);
  k.Count("FIKTIVNICH UZLU VEDENI", c.n_fict_lines, L.fictitious);
  k.Count("FIKTIVNICH UZLU TRAF", c.n_fict_trafo2, L.fictitious);
  k.Count("FIKTIVNICH UZLU 3V-TRAF", c.n_fict_trafo3, L.fictitious);
  k.Count("HLADIN NAPETI", c.n_levels, L.levels);
  k.Count("ZKRATOVYCH VYKONU", c.n_short_rating, L.short_ratings);
  k.Count("CHARAKTERISTIK", c.n_load_chars, L.load_chars);
  k.Count("OBLASTI", c.NOBL, L.areas);
  k.Count("VETVI", c.n_branches, L.lines + L.trafo2s + L.trafo3s);
  k.Count("VEDENI", c.NVED, L.lines);
  k.Count("TRAF", c.NT2, L.trafo2s);
  k.Count("3V-TRAF", c.NT3, L.trafo3s);
  k.Count("VLASTNICH VEDENI", c.n_line_own, L.line_own);
  k.Count("VLASTNICH TRAF", c.n_trafo2_own, L.trafo2_own);
  k.Count("VLASTNICH 3V-TRAF", c.n_trafo3_own, L.trafo3_own);
  k.Count("TYPU VEDENI", c.n_line_types, L.line_types);
  k.Count("TYPU TRAF", c.n_trafo2_types, L.trafo2_types);
  k.Count("TYPU 3V-TRAF", c.n_trafo3_types, L.trafo3_types);
  k.Index("VZTAZNY UZEL", 0, "CISLO", c.ref_node, 0, L.nodes);
  for (int e = 0; e < 3; ++e) k.Index("KONCE VETVE", e + 1, "UZEL", c.end_nodes[e], 0, L.comp_nodes);
}

void CheckNodes(const Network& n, const RecordLayout& L, RangeCheck& k) {
  for (int i = 1; i <= n.c.NNODES; ++i) {
    const Node& x = n.node(i);
    bool state_ok = x.state == kNodeConnected || x.state == kNodeIsolated ||
                    (x.state >= 1 && x.state <= L.nodes);
    if (!state_ok) k.Index("UZEL", i, "STAV", x.state, 1, L.nodes);
    k.Index("UZEL", i, "HLADINA NAPETI", x.level, 0, L.levels);
    k.Index("UZEL", i, "OBLAST", x.area, 0, L.areas);
  }
  for (int i = 1; i <= n.c.NUZ; ++i) {
    const Node& x = n.node(i);
    k.Index("UZEL", i, "DODAVKA", x.delivery, 0, L.deliveries);
    k.Index("UZEL", i, "NAPAJENI", x.supply, 0, L.supplies);
    k.Index("UZEL", i, "CHARAKTERISTIKA", x.load_char, 0, L.load_chars);
    k.Index("UZEL", i, "ZKRATOVA IMPEDANCE", x.short_imp, 0, L.short_imps);
    k.Index("UZEL", i, "ZKRATOVY VYKON", x.short_rating, 0, L.short_ratings);
  }
}

void CheckBranches(const Network& n, const RecordLayout& L, RangeCheck& k) {
  for (int i = 1; i <= n.c.NVED; ++i) {
    const Line& l = n.line(i);
    k.Index("VEDENI", i, "POC.UZ", l.from, 0, L.comp_nodes);
    k.Index("VEDENI", i, "KON.UZ", l.to, 0, L.comp_nodes);
    k.Index("VEDENI", i, "TYP", l.type, -L.line_own, L.line_types);
  }
  for (int i = 1; i <= n.c.NT2; ++i) {
    const Trafo2& t = n.trafo2(i);
    k.Index("TRAFO", i, "POC.UZ", t.from, 0, L.comp_nodes);
    k.Index("TRAFO", i, "KON.UZ", t.to, 0, L.comp_nodes);
    k.Index("TRAFO", i, "TYP", t.type, -L.trafo2_own, L.trafo2_types);
  }
  for (int i = 1; i <= n.c.NT3; ++i) {
    const Trafo3& t = n.trafo3(i);
    for (int w = 0; w < 3; ++w) k.Index("3V-TRAFO", i, "UZEL", t.node[w], 0, L.comp_nodes);
    k.Index("3V-TRAFO", i, "TYP", t.type, -L.trafo3_own, L.trafo3_types);
  }
}

void CheckMatrix(const Network& n, const RecordLayout& L, RangeCheck& k) {
  const MatrixBlock& m = n.matrix;
  k.Count("POZIC MATICE", m.n_factor, L.positions);
  for (int i = 0; i < L.row_slots; ++i) {
    const auto r = static_cast<std::size_t>(i);
    k.Index("MATICE RADEK", i + 1, "UKAZATEL", m.adm_row[r], 0, L.positions + 1);
    k.Index("ROZKLAD RADEK", i + 1, "UKAZATEL", m.fac_row[r], 0, L.positions + 1);
    k.Index("PORADI", i + 1, "UZEL", m.order[r], 0, L.comp_nodes);
  }
  for (int i = 0; i < L.positions; ++i) {
    const auto p = static_cast<std::size_t>(i);
    k.Index("MATICE POZICE", i + 1, "SOUSED", m.adm_col[p], 0, L.comp_nodes);
    k.Index("ROZKLAD POZICE", i + 1, "SOUSED", m.fac_col[p], 0, L.comp_nodes);
  }
}

// Counts, indices and matrix pointers within the entries the layout holds.
bool CheckRanges(const Network& n, const RecordLayout& L, std::string& why) {
  RangeCheck k(why);
  CheckCounts(n.c, L, k);
  if (!k.ok()) return false;  // the per-element checks rely on the counts
  CheckNodes(n, L, k);
  CheckBranches(n, L, k);
  CheckMatrix(n, L, k);
  return k.ok();
}

// The floating-point fields of a record, visited as the coders see them:
// a NaN or an infinity is no value the model can hold, whatever the slot.
class FiniteCheck {
 public:
  bool ok() const { return ok_; }

  template <class W, class T>
  void Field(const T&) {}  // integers
  template <class W>
  void Field(const float& v) {  // reals kept in integer fields
    (*this)(v);
  }
  template <class T>
  void operator()(const T&) {}  // letters and names
  void operator()(const float& v) { ok_ = ok_ && std::isfinite(v); }
  void operator()(const double& v) { ok_ = ok_ && std::isfinite(v); }
  void operator()(const PairF& p) {
    (*this)(p.re);
    (*this)(p.im);
  }

 private:
  bool ok_ = true;
};

bool CheckFinite(const Network& n, const RecordLayout& L, std::string& why) {
  for (int no = 1; no <= kVariantRecords; ++no) {
    FiniteCheck k;
    VisitRecord(no, k, n, L);
    if (!k.ok()) {
      why = RecordText("HODNOTA NENI KONECNE CISLO", no);
      return false;
    }
  }
  return true;
}

bool CheckContents(const Network& n, const RecordLayout& L, std::string& why) {
  return CheckRanges(n, L, why) && CheckFinite(n, L, why);
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes, int& err) {
  // A classic file has a fixed size and a wide one that of its network;
  // anything beyond what memory can sensibly hold is refused without
  // reading it all.
  constexpr std::size_t kReadLimit = std::size_t{1} << 30;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    err = errno;
    return false;
  }
  bytes.clear();
  std::vector<unsigned char> buf(std::size_t{1} << 16);
  for (;;) {
    ssize_t n = read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf.data(), buf.data() + n);
    if (bytes.size() > kReadLimit) break;
  }
  close(fd);
  return true;
}

// The file name as it fits into a message line of the given room: a long
// path keeps its end, where the name is.
std::string FitName(const std::string& path, std::size_t room) {
  if (path.size() <= room) return path;
  // With room 52 a longer path becomes three dots and its last 49 characters. Room must be at
  // least 3, or the unsigned subtraction wraps.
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
    VisitRecord(no, w, net, kClassicLayout);
    assert(!w.overflow() && w.size() == static_cast<std::size_t>(kVariantRecordBytes[no]));
    o += FrameVariantRecord(rec, static_cast<std::size_t>(kVariantRecordBytes[no]), image.data() + o);
  }
  image[o++] = kVariantEnd;
  assert(o == kVariantFileBytes);
  return image;
}

namespace {

// The fields of the wide file's extension records: none in a network read
// from a file without them.
void ClearNodeExtension(Network& n) {
  for (Node& node : n.nodes) node.GKOMP = 0;
  n.c.n_sources = 0;
  std::fill(n.sources.begin(), n.sources.end(), Source{});
}

bool DecodeClassic(const unsigned char* data, std::size_t size, Network& net, std::string& why) {
  // Fields the file does not hold keep their values from the current model.
  auto scratch = std::make_unique<Network>(net);
  ClearNodeExtension(*scratch);
  std::size_t pos = 1;
  std::vector<unsigned char> rec;
  rec.reserve(kLargestRecord);
  for (int no = 1; no <= kVariantRecords; ++no) {
    const auto expected = static_cast<std::size_t>(kVariantRecordBytes[no]);
    if (!ReadRecord(data, size, pos, expected, RecordLabel(no), rec, why)) return false;
    FieldReader r(rec.data(), rec.size());
    VisitRecord(no, r, *scratch, kClassicLayout);
    if (r.overflow() || r.used() != expected) {
      why = RecordText("CHYBNA DELKA ZAZNAMU", no);
      return false;
    }
  }
  if (!CheckEndMark(data, size, pos, why)) return false;
  if (!CheckContents(*scratch, kClassicLayout, why)) return false;
  net = *scratch;
  return true;
}

// ---- the wide file (version 2) ------------------------------------------------

// The header record: the magic, the version and the 19 counts of the
// layout (those it derives from them, the fictitious nodes and the row
// slots, are not stored).
struct WideHeader {
  FixedText<8> magic;
  int32_t version = 0;
  RecordLayout layout{};
};

template <class Io, class H>
void HeaderRecord(Io& io, H& h) {
  auto i32 = [&io](auto& v) { io.template Field<int32_t>(v); };
  auto& L = h.layout;
  io(h.magic);
  i32(h.version);
  i32(L.nodes), i32(L.comp_nodes), i32(L.positions);
  i32(L.deliveries), i32(L.supplies), i32(L.levels), i32(L.load_chars);
  i32(L.short_imps), i32(L.short_ratings), i32(L.areas);
  i32(L.lines), i32(L.line_own), i32(L.trafo2s), i32(L.trafo2_own), i32(L.trafo3s), i32(L.trafo3_own);
  i32(L.line_types), i32(L.trafo2_types), i32(L.trafo3_types);
}

// 88 bytes: one block, so that its length byte is no 0x81.
std::size_t WideHeaderBytes() {
  SizeCounter count(Widths::kWide);
  WideHeader h;
  HeaderRecord(count, h);
  assert(count.size() < kBlockBytes);
  return count.size();
}

// The layouts's counts the header does not store.
RecordLayout WithDerivedCounts(RecordLayout L) {
  L.fictitious = L.comp_nodes;
  L.row_slots = L.comp_nodes + 1;
  return L;
}

int Within(int count, std::size_t slots) {
  return std::clamp(count, 0, static_cast<int>(std::min<std::size_t>(slots, kMaxTableEntries)));
}

// The highest matrix position the row pointers or the factor count reach.
int PositionsInUse(const MatrixBlock& m, int row_slots) {
  int p = m.n_factor;
  for (int i = 0; i < row_slots; ++i) {
    const auto r = static_cast<std::size_t>(i);
    p = std::max({p, m.adm_row[r] - 1, m.fac_row[r] - 1});
  }
  return Within(p, static_cast<std::size_t>(m.positions()));
}

// The entries of each table a wide file holds: those the counts of the
// control block use (within the tables, so that writing never runs past one;
// a count beyond its table is then refused by the range check).
RecordLayout WideLayout(const Network& n) {
  const ControlBlock& c = n.c;
  RecordLayout L{};
  L.nodes = Within(c.NUZ, std::min(static_cast<std::size_t>(n.network_node_slots()), n.selection.node.size()));
  L.comp_nodes = Within(std::max(c.NUZ, c.NNODES),
                        std::min(static_cast<std::size_t>(n.node_slots()), static_cast<std::size_t>(n.matrix.rows())));
  L = WithDerivedCounts(L);
  L.positions = PositionsInUse(n.matrix, L.row_slots);
  L.deliveries = Within(c.n_delivery, n.deliveries.size());
  L.supplies = Within(c.NAP, n.supplies.size());
  L.levels = Within(c.n_levels, n.levels.size());
  L.load_chars = Within(c.n_load_chars, n.load_chars.size());
  L.short_imps = Within(c.n_short_imp, n.short_imps.size());
  L.short_ratings = Within(c.n_short_rating, n.short_ratings.size());
  // The classic areas, and those beyond them a network uses.
  L.areas = std::max(kMaxAreas, Within(c.NOBL, std::size(n.areas)));
  L.lines = Within(c.NVED, std::min(n.lines.size(), n.selection.line.size()));
  L.line_own = Within(c.n_line_own, n.line_own.size());
  L.trafo2s = Within(c.NT2, std::min(n.trafo2s.size(), n.selection.trafo2.size()));
  L.trafo2_own = Within(c.n_trafo2_own, n.trafo2_own.size());
  L.trafo3s = Within(c.NT3, std::min(n.trafo3s.size(), n.selection.trafo3.size()));
  L.trafo3_own = Within(c.n_trafo3_own, n.trafo3_own.size());
  L.line_types = Within(c.n_line_types, n.line_types.size());
  L.trafo2_types = Within(c.n_trafo2_types, n.trafo2_types.size());
  L.trafo3_types = Within(c.n_trafo3_types, n.trafo3_types.size());
  return L;
}

// Appends one record, framed in blocks as the classic file frames them.
void AppendRecord(const unsigned char* data, std::size_t n, std::vector<unsigned char>& out) {
  const std::size_t at = out.size();
  out.resize(at + n + 2 * (n / kBlockBytes + 1));
  out.resize(at + FrameVariantRecord(data, n, out.data() + at));
}

std::size_t WideRecordBytes(int no, const Network& n, const RecordLayout& L) {
  SizeCounter count(Widths::kWide);
  VisitRecord(no, count, n, L);
  return count.size();
}

// ---- the node extension records of the wide file ---------------------------------
// Fields the 35 records have no place for, in two records after them that
// only a network using them has (so every other wide file stays as it was,
// and a wide file without them reads with those fields 0):
// 36: the shunt conductance GKOMP of each network node (R32), then the
//     number of further sources of nodes (I32);
// 37: each further source: its node (I32), PDOD, QDOD, QMIN, QMAX (R32),
//     whether it holds the node's voltage (I32).
constexpr int kNodeExtensionRecord = kVariantRecords + 1;
constexpr int kSourceRecord = kVariantRecords + 2;

bool HasNodeExtension(const Network& net) { return AnyShuntConductance(net) || net.c.n_sources > 0; }

template <class Io, class Net>
void NodeExtensionRecord(Io& io, Net& n, const RecordLayout& L) {
  Column(io, n.nodes, L.nodes, [](auto& x) -> auto& { return x.GKOMP; });
  io.template Field<int32_t>(n.c.n_sources);
}

template <class Io, class S>
void SourceFields(Io& io, S& s) {
  io.template Field<int32_t>(s.node);
  io(s.PDOD), io(s.QDOD), io(s.QMIN), io(s.QMAX);
  io.template Field<int32_t>(s.holds);
}

template <class Io, class Net>
void SourceRecord(Io& io, Net& n, int count) {
  for (int k = 0; k < count; ++k) SourceFields(io, n.sources[static_cast<std::size_t>(k)]);
}

template <class Visit>
std::size_t BytesOf(Visit visit) {
  SizeCounter count(Widths::kWide);
  visit(count);
  return count.size();
}

std::size_t NodeExtensionBytes(const Network& n, const RecordLayout& L) {
  return BytesOf([&](SizeCounter& c) { NodeExtensionRecord(c, n, L); });
}
// Counted on a record of its own: the table may not hold count entries yet.
std::size_t SourceBytes(int count) {
  Source one;
  return static_cast<std::size_t>(count) * BytesOf([&](SizeCounter& c) { SourceFields(c, one); });
}

template <class Visit>
void AppendVisited(std::size_t bytes, Visit visit, std::vector<unsigned char>& out) {
  std::vector<unsigned char> rec(bytes, 0);
  FieldWriter w(rec.data(), rec.size(), Widths::kWide);
  visit(w);
  assert(!w.overflow() && w.size() == rec.size());
  AppendRecord(rec.data(), rec.size(), out);
}

// ---- the record of reals of the wide file ---------------------------------------
// QKOMP and the reactive limits are reals that the 35 records keep in
// integer fields, whole. A network with any value that is not whole there
// has their exact values in one record after the node extension records
// (which such a network has, in any case): QKOMP of each network node, then
// the lower and the upper limit of each supply, R32 each.
constexpr int kRealsRecord = kVariantRecords + 3;

template <class Io, class Net>
void RealsRecord(Io& io, Net& n, const RecordLayout& L) {
  Column(io, n.nodes, L.nodes, [](auto& x) -> auto& { return x.QKOMP; });
  Column(io, n.supplies, L.supplies, [](auto& x) -> auto& { return x.QMIN; });
  Column(io, n.supplies, L.supplies, [](auto& x) -> auto& { return x.QMAX; });
}

std::size_t RealsRecordBytes(const Network& n, const RecordLayout& L) {
  SizeCounter count(Widths::kWide);
  RealsRecord(count, n, L);
  return count.size();
}

// True when an integer field of the 35 records would not give a value back.
bool NeedsRealsRecord(const Network& n, const RecordLayout& L) {
  const auto lost = [](float v) { return static_cast<float>(WholeWithin32Bits(v)) != v; };
  for (int i = 0; i < L.nodes; ++i)
    if (lost(n.nodes[static_cast<std::size_t>(i)].QKOMP)) return true;
  for (int i = 0; i < L.supplies; ++i) {
    const Supply& s = n.supplies[static_cast<std::size_t>(i)];
    if (lost(s.QMIN) || lost(s.QMAX)) return true;
  }
  return false;
}

void AppendRealsRecord(const Network& net, const RecordLayout& L, std::vector<unsigned char>& out) {
  if (!NeedsRealsRecord(net, L)) return;
  std::vector<unsigned char> rec(RealsRecordBytes(net, L), 0);
  FieldWriter w(rec.data(), rec.size(), Widths::kWide);
  RealsRecord(w, net, L);
  assert(!w.overflow() && w.size() == rec.size());
  AppendRecord(rec.data(), rec.size(), out);
}

void AppendNodeExtension(const Network& net, const RecordLayout& L, std::vector<unsigned char>& out) {
  // The record of reals comes after these, so a network that needs it has them too.
  if (!HasNodeExtension(net) && !NeedsRealsRecord(net, L)) return;
  AppendVisited(NodeExtensionBytes(net, L), [&](FieldWriter& w) { NodeExtensionRecord(w, net, L); }, out);
  const int count = net.c.n_sources;
  AppendVisited(SourceBytes(count), [&](FieldWriter& w) { SourceRecord(w, net, count); }, out);
}

// What the reader of the extension records takes back: sources of network
// nodes with finite figures, finite shunt conductances.
bool SoundNodeExtension(const Network& n, const RecordLayout& L) {
  for (int i = 0; i < L.nodes; ++i)
    if (!std::isfinite(n.nodes[static_cast<std::size_t>(i)].GKOMP)) return false;
  if (n.c.n_sources < 0 || n.c.n_sources > Slots(n.sources)) return false;
  for (int k = 0; k < n.c.n_sources; ++k) {
    const Source& s = n.sources[static_cast<std::size_t>(k)];
    if (s.node < 1 || s.node > L.nodes || !std::isfinite(s.PDOD) || !std::isfinite(s.QDOD) ||
        !std::isfinite(s.QMIN) || !std::isfinite(s.QMAX))
      return false;
  }
  return true;
}

// The extension records, when the file has them (anything but the end mark
// after the 35 records), decoded into scratch (its tables fresh).
bool ReadNodeExtension(const unsigned char* data, std::size_t size, std::size_t& pos,
                       Network& scratch, const RecordLayout& L, std::string& why) {
  if (pos < size && data[pos] == kVariantEnd) return true;
  std::vector<unsigned char> rec;
  if (!ReadRecord(data, size, pos, NodeExtensionBytes(scratch, L), RecordLabel(kNodeExtensionRecord),
                  rec, why))
    return false;
  FieldReader r(rec.data(), rec.size(), Widths::kWide);
  NodeExtensionRecord(r, scratch, L);
  const int count = scratch.c.n_sources;
  if (r.unfit() || count < 0 || count > kMaxTableEntries) {
    why = RecordText("HODNOTA PRESAHUJE SIRKU POLE", kNodeExtensionRecord);
    return false;
  }
  // The framing first: the count is borne out by the bytes before the table grows.
  const std::size_t bytes = SourceBytes(count);
  if (!ReadRecord(data, size, pos, bytes, RecordLabel(kSourceRecord), rec, why)) return false;
  Network::Reserve(scratch.sources, count);
  FieldReader s(rec.data(), rec.size(), Widths::kWide);
  SourceRecord(s, scratch, count);
  if (s.unfit() || !SoundNodeExtension(scratch, L)) {
    why = RecordText("NEPLATNY ZDROJ NEBO VODIVOST UZLU", kSourceRecord);
    return false;
  }
  return true;
}

// The record of reals when the file has one (anything but the end mark
// after the 35 records); rec stays empty otherwise.
bool ReadRealsRecord(const unsigned char* data, std::size_t size, std::size_t& pos,
                     const Network& net, const RecordLayout& L, std::vector<unsigned char>& rec,
                     std::string& why) {
  rec.clear();
  if (pos < size && data[pos] == kVariantEnd) return true;
  return ReadRecord(data, size, pos, RealsRecordBytes(net, L), RecordLabel(kRealsRecord), rec, why);
}

// Puts the exact values over those the integer fields gave.
bool DecodeRealsRecord(const std::vector<unsigned char>& rec, Network& scratch,
                       const RecordLayout& L, std::string& why) {
  if (rec.empty()) return true;
  FieldReader r(rec.data(), rec.size(), Widths::kWide);
  RealsRecord(r, scratch, L);
  FiniteCheck k;
  RealsRecord(k, scratch, L);
  if (!k.ok()) {
    why = RecordText("HODNOTA NENI KONECNE CISLO", kRealsRecord);
    return false;
  }
  return true;
}

std::vector<unsigned char> EncodeWide(const Network& net, const RecordLayout& L) {
  std::vector<unsigned char> out{kVariantMark};
  WideHeader h;
  h.magic.set(kWideVariantMagic);
  h.version = kWideVariantVersion;
  h.layout = L;
  std::vector<unsigned char> head(WideHeaderBytes());
  FieldWriter hw(head.data(), head.size(), Widths::kWide);
  HeaderRecord(hw, h);
  assert(!hw.overflow() && hw.size() == head.size());
  AppendRecord(head.data(), head.size(), out);
  std::vector<unsigned char> rec;
  for (int no = 1; no <= kVariantRecords; ++no) {
    rec.assign(WideRecordBytes(no, net, L), 0);
    FieldWriter w(rec.data(), rec.size(), Widths::kWide);
    VisitRecord(no, w, net, L);
    assert(!w.overflow() && w.size() == rec.size() && !w.unfit());
    AppendRecord(rec.data(), rec.size(), out);
  }
  AppendNodeExtension(net, L, out);
  AppendRealsRecord(net, L, out);
  out.push_back(kVariantEnd);
  return out;
}

// A wide file of a version this reader does not know is named as such
// before its header is read: its header may be of another length.
bool KnownVersion(const unsigned char* data, std::size_t size, std::string& why) {
  constexpr std::size_t kMagicAt = 2, kVersionAt = kMagicAt + 8;
  if (size < kVersionAt + 4 ||
      std::memcmp(data + kMagicAt, kWideVariantMagic.data(), kWideVariantMagic.size()) != 0)
    return true;  // no header of any version: the header's reading says why
  FieldReader v(data + kVersionAt, 4);
  int32_t version = 0;
  v.Field<int32_t>(version);
  if (version == kWideVariantVersion) return true;
  why = RecordText(("NEZNAMA VERZE SOUBORU " + std::to_string(version)).c_str(), kHeaderLabel);
  return false;
}

// The header's counts within what a table may take.
bool CheckHeaderCounts(const RecordLayout& c, std::string& why) {
  RangeCheck k(why);
  for (auto [name, value] : {std::pair{"UZLU", c.nodes}, {"VYPOCETNICH UZLU", c.comp_nodes},
                             {"POZIC MATICE", c.positions}, {"DODAVEK", c.deliveries},
                             {"NAPAJECU", c.supplies}, {"HLADIN NAPETI", c.levels},
                             {"CHARAKTERISTIK", c.load_chars}, {"ZKRATOVYCH IMPEDANCI", c.short_imps},
                             {"ZKRATOVYCH VYKONU", c.short_ratings}, {"VEDENI", c.lines},
                             {"VLASTNICH VEDENI", c.line_own}, {"TRAF", c.trafo2s},
                             {"VLASTNICH TRAF", c.trafo2_own}, {"3V-TRAF", c.trafo3s},
                             {"VLASTNICH 3V-TRAF", c.trafo3_own}, {"TYPU VEDENI", c.line_types},
                             {"TYPU TRAF", c.trafo2_types}, {"TYPU 3V-TRAF", c.trafo3_types}})
    k.Count(name, value, kMaxTableEntries);
  k.Count("OBLASTI", c.areas, kMaxAreaNumber);
  if (k.ok()) return true;
  why += " (" + std::string(kHeaderLabel) + ")";
  return false;
}

// The header record at pos: its magic, version and counts.
bool ReadWideHeader(const unsigned char* data, std::size_t size, std::size_t& pos,
                    RecordLayout& L, std::string& why) {
  if (!KnownVersion(data, size, why)) return false;
  std::vector<unsigned char> rec;
  if (!ReadRecord(data, size, pos, WideHeaderBytes(), kHeaderLabel, rec, why)) return false;
  WideHeader h;
  FieldReader r(rec.data(), rec.size(), Widths::kWide);
  HeaderRecord(r, h);
  if (std::string_view(h.magic.c, 8) != kWideVariantMagic) {
    why = RecordText("CHYBNY PODPIS SOUBORU", kHeaderLabel);
    return false;
  }
  if (!CheckHeaderCounts(h.layout, why)) return false;
  L = WithDerivedCounts(h.layout);
  return true;
}

// Every table of the scratch model with room for the layout, each entry as
// a fresh model holds it: what the file does not hold does not depend on the
// network held before.
void FreshTablesFor(Network& n, const RecordLayout& L) {
  n.ReserveNodes(std::max(L.nodes, L.comp_nodes - kMaxFictitious));
  n.ReserveLines(L.lines);
  n.ReserveTrafo2s(L.trafo2s);
  n.ReserveTrafo3s(L.trafo3s);
  n.matrix.Reserve(L.comp_nodes, L.positions);
  auto fresh = [](auto& table, int count) {
    Network::Reserve(table, count);
    std::fill(table.begin(), table.end(), typename std::remove_cvref_t<decltype(table)>::value_type{});
  };
  fresh(n.nodes, 0), fresh(n.lines, 0), fresh(n.trafo2s, 0), fresh(n.trafo3s, 0);
  fresh(n.deliveries, L.deliveries), fresh(n.supplies, L.supplies), fresh(n.levels, L.levels);
  fresh(n.load_chars, L.load_chars), fresh(n.short_imps, L.short_imps);
  fresh(n.short_ratings, L.short_ratings);
  fresh(n.line_own, L.line_own), fresh(n.trafo2_own, L.trafo2_own), fresh(n.trafo3_own, L.trafo3_own);
  fresh(n.line_types, L.line_types), fresh(n.trafo2_types, L.trafo2_types);
  fresh(n.trafo3_types, L.trafo3_types);
  std::fill(std::begin(n.areas), std::end(n.areas), Area{});
  MatrixBlock& m = n.matrix;
  for (auto* v : {&m.diag_g, &m.diag_b, &m.off_g, &m.off_b}) std::fill(v->begin(), v->end(), 0.0);
  for (auto* v : {&m.adm_row, &m.fac_row, &m.adm_col, &m.fac_col, &m.order}) std::fill(v->begin(), v->end(), 0);
  m.n_factor = 0;
  n.selection = ReportSelection();
  ReportSelection& s = n.selection;
  s.node.assign(static_cast<std::size_t>(n.network_node_slots()), uint8_t{1});
  s.line.assign(n.lines.size(), uint8_t{1});
  s.trafo2.assign(n.trafo2s.size(), uint8_t{1});
  s.trafo3.assign(n.trafo3s.size(), uint8_t{1});
}

bool DecodeWide(const unsigned char* data, std::size_t size, Network& net, std::string& why) {
  std::size_t pos = 1;
  RecordLayout L{};
  if (!ReadWideHeader(data, size, pos, L, why)) return false;
  // The framing of every record first: the counts of the header are then
  // borne out by the bytes there, before any table grows for them.
  std::vector<std::vector<unsigned char>> recs(kVariantRecords + 1);
  for (int no = 1; no <= kVariantRecords; ++no)
    if (!ReadRecord(data, size, pos, WideRecordBytes(no, net, L), RecordLabel(no), recs[no], why))
      return false;
  // Fields the file does not hold keep their values from the current model.
  auto scratch = std::make_unique<Network>(net);
  FreshTablesFor(*scratch, L);
  ClearNodeExtension(*scratch);
  if (!ReadNodeExtension(data, size, pos, *scratch, L, why)) return false;
  std::vector<unsigned char> reals;
  if (!ReadRealsRecord(data, size, pos, *scratch, L, reals, why)) return false;
  if (!CheckEndMark(data, size, pos, why)) return false;
  for (int no = 1; no <= kVariantRecords; ++no) {
    FieldReader r(recs[no].data(), recs[no].size(), Widths::kWide);
    VisitRecord(no, r, *scratch, L);
    if (r.overflow() || r.used() != recs[no].size()) {
      why = RecordText("CHYBNA DELKA ZAZNAMU", no);
      return false;
    }
    if (r.unfit()) {
      why = RecordText("HODNOTA PRESAHUJE SIRKU POLE", no);
      return false;
    }
  }
  if (!DecodeRealsRecord(reals, *scratch, L, why)) return false;
  if (!CheckContents(*scratch, L, why)) return false;
  if (!(WideLayout(*scratch) == L)) {
    why = RecordText("POCTY NESOUHLASI S RIDICIM BLOKEM", kHeaderLabel);
    return false;
  }
  net = *scratch;
  return true;
}

// A wide file is written only when its reader takes it back.
bool SoundForWideFile(const Network& net, std::string& why) {
  const RecordLayout L = WideLayout(net);
  if (!CheckContents(net, L, why)) return false;
  if (!SoundNodeExtension(net, L)) {
    why = RecordText("NEPLATNY ZDROJ NEBO VODIVOST UZLU", kSourceRecord);
    return false;
  }
  return true;
}

}  // namespace

bool DecodeVariant(const unsigned char* data, std::size_t size, Network& net, std::string& why) {
  if (size == 0 || data[0] != kVariantMark) {
    why = "NENI TO VARIANTNI SOUBOR (CHYBI ZNACKA K)";
    return false;
  }
  // The classic file's first record is longer than one block.
  if (size < 2 || data[1] == kBlockContinues) return DecodeClassic(data, size, net, why);
  return DecodeWide(data, size, net, why);
}

bool FitsVariantFile(const Network& net, std::string& why) {
  if (!CheckRanges(net, kClassicLayout, why)) return false;
  if (AnyShuntConductance(net)) {
    why = "PRICNA VODIVOST UZLU (GKOMP)";
    return false;
  }
  if (net.c.n_sources > 0) {
    why = "VICE ZDROJU V UZLU";
    return false;
  }
  unsigned char rec[kLargestRecord];
  for (int no = 1; no <= kVariantRecords; ++no) {
    FieldWriter w(rec, kLargestRecord);
    VisitRecord(no, w, net, kClassicLayout);
    if (w.unfit()) {
      why = RecordText("HODNOTA PRESAHUJE SIRKU POLE", no);
      return false;
    }
  }
  return true;
}

std::vector<unsigned char> EncodeWideVariant(const Network& net) {
  return EncodeWide(net, WideLayout(net));
}

bool EncodeVariantFile(const Network& net, std::vector<unsigned char>& bytes, std::string& why) {
  if (FitsVariantFile(net, why)) {
    const VariantImage image = EncodeVariant(net);
    bytes.assign(image.begin(), image.end());
    return true;
  }
  if (!SoundForWideFile(net, why)) return false;
  bytes = EncodeWideVariant(net);
  return true;
}

VariantStatus SaveVariantFile(const Network& net, const std::string& path, std::string* error) {
  std::string why;
  std::vector<unsigned char> image;
  if (!EncodeVariantFile(net, image, why)) {
    if (error != nullptr) *error = "SIT SE NEVEJDE DO VARIANTNIHO SOUBORU: " + why;
    return VariantStatus::kDoesNotFit;
  }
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
  return LoadVariant(net, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, path);
}

VariantStatus LoadVariant(Network& net, std::string_view bytes, const std::string& name) {
  std::string why;
  if (!DecodeVariant(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), net, why)) {
    ShowMessage(net, 3, kToScreen | kToReport,
                "NELZE NACIST VARIANTNI SOUBOR " + FitName(name, 40));
    ShowMessage(net, 0, kToScreen | kToReport, "  " + why);
    return VariantStatus::kDamaged;
  }
  return VariantStatus::kOk;
}

VariantStatus LoadVariantInput(Network& net, const InputSource& in) {
  // A file that could not be read whole is read again, to name its error.
  if (in.held == nullptr || in.held->read_error) return LoadVariantFile(net, in.name);
  return LoadVariant(net, in.held->bytes, in.name);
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
  unsigned char first = 0;
  return FirstByteOfFile(path, first) && first == kVariantMark;
}

bool IsVariantInput(const InputSource& in) {
  unsigned char first = 0;
  return FirstByteOf(in, first) && first == kVariantMark;
}

}  // namespace sitcalc
