#include "model/variant_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "model/message.h"
#include "test_support/file_text.h"
#include "test_support/scratch_dir.h"

namespace sitcalc {
namespace {

// ---- helpers -----------------------------------------------------------------

// The data bytes of each record, taken apart by this test's own reading of
// the framing.
template <class Image>
std::vector<std::vector<unsigned char>> Records(const Image& img, int records = kVariantRecords) {
  std::vector<std::vector<unsigned char>> recs(1);
  std::size_t p = 1;
  for (int r = 1; r <= records; ++r) {
    std::vector<unsigned char> rec;
    for (;;) {
      unsigned char l = img[p];
      std::size_t n = l == 0x81 ? 128 : l;
      rec.insert(rec.end(), img.begin() + static_cast<long>(p) + 1,
                 img.begin() + static_cast<long>(p + 1 + n));
      p += n + 2;
      if (l != 0x81) break;
    }
    recs.push_back(rec);
  }
  return recs;
}

// The two bytes are joined low byte first as an int, and the cast then restores the sign: DF FF
// becomes 0xFFDF, which is -33.
int16_t I16At(const std::vector<unsigned char>& r, std::size_t o) {
  return static_cast<int16_t>(r[o] | (r[o + 1] << 8));
}
// Goes from the highest byte down, shifting each earlier one up, so the result does not depend on
// the byte order of the machine. 0.25f lies in the file as 00 00 80 3E and is put together as
// 0x3E800000.
float F32At(const std::vector<unsigned char>& r, std::size_t o) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | r[o + static_cast<std::size_t>(i)];
  return std::bit_cast<float>(u);
}
double F64At(const std::vector<unsigned char>& r, std::size_t o) {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | r[o + static_cast<std::size_t>(i)];
  return std::bit_cast<double>(u);
}
// The text comes back with its padding blanks, so expected values must be written at the full
// field width.
std::string TextAt(const std::vector<unsigned char>& r, std::size_t o, std::size_t n) {
  return std::string(r.begin() + static_cast<long>(o), r.begin() + static_cast<long>(o + n));
}

// Random bytes can spell a NaN or an infinity, which no sound file holds:
// every aligned word that would read as one as a float or a double loses one
// bit of its exponent. Only bits are cleared, so the second pass cannot undo
// the first. Floats and doubles sit at offsets that are multiples of their
// sizes, as the ABI aligns them.
void MakeFloatsFinite(unsigned char* bytes, std::size_t n) {
  static_assert(alignof(float) == 4 && alignof(double) == 8);
  for (std::size_t o = 0; o + 4 <= n; o += 4) {
    uint32_t u;
    std::memcpy(&u, bytes + o, 4);
    // A float is infinite or NaN when all eight exponent bits are set. Clearing the lowest of
    // them, bit 23, makes it finite and keeps sign and fraction: 0x7FC00000 becomes 0x7F400000.
    if (!std::isfinite(std::bit_cast<float>(u))) u &= ~(uint32_t{1} << 23);
    std::memcpy(bytes + o, &u, 4);
  }
  for (std::size_t o = 0; o + 8 <= n; o += 8) {
    uint64_t u;
    std::memcpy(&u, bytes + o, 8);
    // Bit 52 is the lowest of the eleven exponent bits of a double, so an exponent of 0x7FF drops
    // to the finite 0x7FE.
    if (!std::isfinite(std::bit_cast<double>(u))) u &= ~(uint64_t{1} << 52);
    std::memcpy(bytes + o, &u, 8);
  }
}

// A model with every byte random, then counts and indices put back within
// the tables, so that every stored field holds something distinctive.
template <class T>
void RandomBytes(std::mt19937& gen, T* p, std::size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  auto* bytes = reinterpret_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < count * sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(gen());
  MakeFloatsFinite(bytes, count * sizeof(T));
}
template <class T>
void RandomBytes(std::mt19937& gen, std::vector<T>& table) {
  RandomBytes(gen, table.data(), table.size());
}

std::unique_ptr<Network> RandomNetwork(unsigned seed) {
  auto net = std::make_unique<Network>();
  std::mt19937 gen(seed);
  Network& n = *net;
  RandomBytes(gen, &n.c, 1);
  RandomBytes(gen, n.nodes), RandomBytes(gen, n.deliveries), RandomBytes(gen, n.supplies);
  RandomBytes(gen, n.levels), RandomBytes(gen, n.load_chars), RandomBytes(gen, n.short_imps);
  RandomBytes(gen, n.short_ratings), RandomBytes(gen, n.areas, kMaxAreas);
  RandomBytes(gen, n.lines), RandomBytes(gen, n.line_own), RandomBytes(gen, n.trafo2s);
  RandomBytes(gen, n.trafo2_own), RandomBytes(gen, n.trafo3s), RandomBytes(gen, n.trafo3_own);
  RandomBytes(gen, n.line_types), RandomBytes(gen, n.trafo2_types), RandomBytes(gen, n.trafo3_types);
  ReportSelection& sel = n.selection;
  RandomBytes(gen, sel.level_filter, 3), RandomBytes(gen, sel.band, 6);
  RandomBytes(gen, sel.mask, 3), RandomBytes(gen, sel.area_filter, 3);
  RandomBytes(gen, sel.node), RandomBytes(gen, sel.line), RandomBytes(gen, sel.trafo2);
  RandomBytes(gen, sel.trafo3);
  MatrixBlock& mb = n.matrix;
  RandomBytes(gen, mb.diag_g), RandomBytes(gen, mb.diag_b), RandomBytes(gen, mb.off_g);
  RandomBytes(gen, mb.off_b), RandomBytes(gen, mb.adm_row), RandomBytes(gen, mb.fac_row);
  RandomBytes(gen, mb.adm_col), RandomBytes(gen, mb.fac_col), RandomBytes(gen, mb.order);
  net->sink = nullptr;
  auto pick = [&](int lo, int hi) {
    return static_cast<int16_t>(lo + static_cast<int>(gen() % static_cast<unsigned>(hi - lo + 1)));
  };
  ControlBlock& c = net->c;
  c.NUZ = pick(0, kMaxNodes);
  c.NNODES = pick(0, kMaxCompNodes);
  c.NAP = pick(0, kMaxSupply);
  c.n_delivery = pick(0, kMaxDelivery);
  c.NEQ = pick(0, kMaxCompNodes);
  c.n_short_imp = pick(0, kMaxShortImp);
  c.n_joined = pick(0, kMaxNodes);
  c.n_fict = pick(0, 5);
  c.n_fict_lines = pick(0, 5);
  c.n_fict_trafo2 = pick(0, 5);
  c.n_fict_trafo3 = pick(0, 5);
  c.n_levels = pick(0, kMaxLevels);
  c.n_short_rating = pick(0, kMaxShortRating);
  c.n_load_chars = pick(0, kMaxLoadChars);
  c.NOBL = pick(0, kMaxAreas);
  c.n_branches = pick(0, 50);
  c.NVED = pick(0, kMaxLines);
  c.NT2 = pick(0, kMaxTrafo2);
  c.NT3 = pick(0, kMaxTrafo3);
  c.n_line_own = pick(0, kMaxLineOwn);
  c.n_trafo2_own = pick(0, kMaxTrafo2Own);
  c.n_trafo3_own = pick(0, kMaxTrafo3Own);
  c.n_line_types = pick(0, kMaxLineTypes);
  c.n_trafo2_types = pick(0, kMaxTrafo2Types);
  c.n_trafo3_types = pick(0, kMaxTrafo3Types);
  c.ref_node = pick(0, kMaxNodes);
  for (auto& e : c.end_nodes) e = pick(0, kMaxCompNodes);
  for (auto& n : net->nodes) {
    n.state = pick(-127, kMaxNodes);
    if (n.state < 1 && n.state > -126) n.state = kNodeConnected;
    n.level = static_cast<int32_t>(pick(0, kMaxLevels));
    n.area = static_cast<int8_t>(pick(0, kMaxAreas));
    n.delivery = pick(0, kMaxDelivery);
    n.supply = pick(0, kMaxSupply);
    n.load_char = static_cast<int32_t>(pick(0, kMaxLoadChars));
    n.short_imp = pick(0, kMaxShortImp);
    n.short_rating = static_cast<int32_t>(pick(0, kMaxShortRating));
    n.GKOMP = 0;  // a shunt conductance takes the network to the wide file
  }
  for (auto& l : net->lines) {
    l.from = pick(0, kMaxCompNodes);
    l.to = pick(0, kMaxCompNodes);
    l.type = static_cast<int32_t>(pick(-kMaxLineOwn, kMaxLineTypes));
  }
  for (auto& t : net->trafo2s) {
    t.from = pick(0, kMaxCompNodes);
    t.to = pick(0, kMaxCompNodes);
    t.type = static_cast<int32_t>(pick(-kMaxTrafo2Own, kMaxTrafo2Types));
  }
  for (auto& t : net->trafo3s) {
    for (auto& x : t.node) x = pick(0, kMaxCompNodes);
    t.type = static_cast<int32_t>(pick(-kMaxTrafo3Own, kMaxTrafo3Types));
  }
  MatrixBlock& m = net->matrix;
  m.n_factor = pick(0, kMaxOffDiag);
  for (auto& v : m.adm_row) v = pick(0, kMaxOffDiag + 1);
  for (auto& v : m.fac_row) v = pick(0, kMaxOffDiag + 1);
  for (auto& v : m.order) v = pick(0, kMaxCompNodes);
  for (auto& v : m.adm_col) v = pick(0, kMaxCompNodes);
  for (auto& v : m.fac_col) v = pick(0, kMaxCompNodes);
  // The integers the model holds wider than the file keep what the file's
  // widths can hold.
  const VariantImage image = EncodeVariant(*net);
  std::string why;
  if (!DecodeVariant(image.data(), image.size(), *net, why)) ADD_FAILURE() << why;
  return net;
}

// Keeps screen and report text in separate strings so that a test can check that a refusal reached
// both. It declares the report to be distinct from the screen and the log to be off, and drops log
// lines.
class CollectingSink : public MessageSink {
 public:
  void ScreenLine(std::string_view l) override { screen += std::string(l) + "\n"; }
  void ReportLine(std::string_view l) override { report += std::string(l) + "\n"; }
  void LogLine(std::string_view) override {}
  bool ReportIsScreen() const override { return false; }
  bool LogOn() const override { return false; }
  std::string screen, report;
};

// ---- size and framing -----------------------------------------------------------

TEST(VariantFraming, RecordsAreSplitInto128ByteBlocks) {
  struct Case {
    int n;
    std::vector<std::pair<unsigned char, int>> blocks;  // (L, data bytes)
  };
  const Case cases[] = {
      {0, {{0, 0}}},  // the wide file's record of an empty table
      {1, {{1, 1}}},
      {127, {{127, 127}}},
      {128, {{0x80, 128}}},
      {129, {{0x81, 128}, {1, 1}}},
      {256, {{0x81, 128}, {0x80, 128}}},
      {257, {{0x81, 128}, {0x81, 128}, {1, 1}}},
      {3400, {}},  // filled in below: 26 full blocks and one of 72
  };
  for (Case cs : cases) {
    if (cs.n == 3400) {
      for (int i = 0; i < 26; ++i) cs.blocks.push_back({0x81, 128});
      cs.blocks.push_back({72, 72});
    }
    std::vector<unsigned char> data(static_cast<std::size_t>(cs.n));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
    std::vector<unsigned char> out(data.size() + 2 * cs.blocks.size() + 16, 0xEE);
    std::size_t written = FrameVariantRecord(data.data(), static_cast<std::size_t>(cs.n), out.data());
    ASSERT_EQ(written, data.size() + 2 * cs.blocks.size()) << "n=" << cs.n;
    std::size_t p = 0, d = 0;
    for (auto [len, bytes] : cs.blocks) {
      EXPECT_EQ(out[p], len) << "n=" << cs.n << " at " << p;
      EXPECT_TRUE(std::equal(data.begin() + static_cast<long>(d), data.begin() + static_cast<long>(d) + bytes,
                             out.begin() + static_cast<long>(p) + 1));
      EXPECT_EQ(out[p + 1 + static_cast<std::size_t>(bytes)], len) << "n=" << cs.n;
      p += static_cast<std::size_t>(bytes) + 2;
      d += static_cast<std::size_t>(bytes);
    }
  }
}

TEST(VariantFraming, EveryNetworkGivesTheSameFileSize) {
  auto empty = std::make_unique<Network>();
  empty->Reset();
  auto random = RandomNetwork(7);
  // An empty model and a filled one must give equal sizes because tables are written at full
  // capacity whatever the counts say. The 35 records take 106 blocks, so the file has 10737 + 2 *
  // 106 + 2 = 10951 bytes.
  for (const Network* net : {empty.get(), random.get()}) {
    VariantImage img = EncodeVariant(*net);
    EXPECT_EQ(img.size(), 10951u);
    EXPECT_EQ(img.front(), 'K');
    EXPECT_EQ(img.back(), 0x82);
    auto recs = Records(img);
    // 35 records and the unused entry 0.
    ASSERT_EQ(recs.size(), 36u);
    std::size_t total = 0;
    for (int r = 1; r <= 35; ++r) {
      EXPECT_EQ(recs[static_cast<std::size_t>(r)].size(),
                static_cast<std::size_t>(kVariantRecordBytes[static_cast<std::size_t>(r)]))
          << "record " << r;
      total += recs[static_cast<std::size_t>(r)].size();
    }
    EXPECT_EQ(total, 10737u);
  }
}

// Spot checks of where fields sit, so that two swapped fields cannot pass
// the round trip unnoticed.
TEST(VariantLayout, FieldsSitWhereTheFormatPutsThem) {
  auto net = std::make_unique<Network>();
  net->Reset();
  ControlBlock& c = net->c;
  c.EDP = 0.25f;
  c.n_load_chars = 4;
  c.RKP = 1.5f;
  c.NTM = 2;
  c.NUZ = 17;
  c.NVED = 21;
  c.NT3 = 3;
  c.n_trafo3_types = 2;
  c.VERSE = 12;
  c.NRS = 60;
  c.PJAK = 1;
  c.header_pending = 1;
  c.network_name.set("SIT ZAPAD");
  c.JEDV = 'K';
  c.ref_name.set("VZTAZ");
  // The numbered accessors count from 1 and the plain arrays from 0, so node(45) and diag_b[44]
  // are both last elements. Last elements are set on purpose: their offsets also depend on the
  // length of the array.
  net->node(1).U = 1.0375;
  net->node(45).state = 7;
  net->node(40).QKOMP = -33;
  net->supply(5).source_state = -1;
  net->node(45).area = 9;
  c.NEQ = 14;
  net->matrix.order[0] = 31;
  net->matrix.diag_b[44] = -12.5;
  net->line(30).saved_state = 3;
  net->trafo2(1).to = 5;
  net->trafo2(15).letter = 't';
  net->trafo3(1).node[1] = 9;
  net->trafo3_own_rec(1).Ek[0] = 11.5f;
  net->trafo3_own_rec(5).zap[2] = 'D';
  net->trafo2_type(1).name.set("T40");
  net->selection.mask[0].set("AB*");
  net->selection.trafo3[4] = 0;

  auto r = Records(EncodeVariant(*net));
  EXPECT_EQ(F32At(r[1], 0), 0.25f);
  EXPECT_EQ(I16At(r[1], 20), 4);
  EXPECT_EQ(F32At(r[1], 22), 1.5f);
  EXPECT_EQ(I16At(r[1], 30), 2);     // NTM, first of the 66 I16
  EXPECT_EQ(I16At(r[1], 36), 17);    // NUZ, fourth
  EXPECT_EQ(I16At(r[1], 30 + 2 * 24), 21);  // NVED, 25th
  EXPECT_EQ(I16At(r[1], 30 + 2 * 30), 3);   // NT3, 31st
  EXPECT_EQ(I16At(r[1], 30 + 2 * 46), 2);   // three-winding type count, 47th
  EXPECT_EQ(I16At(r[1], 160), 12);   // VERSE, last
  EXPECT_EQ(I16At(r[2], 2), 60);
  EXPECT_EQ(r[2][9], 1);             // PJAK, fourth flag
  EXPECT_EQ(r[2][13], 1);            // eighth flag
  EXPECT_EQ(TextAt(r[2], 77, 9), "SIT ZAPAD");
  EXPECT_EQ(r[2][822], 'K');         // JEDV, sixth C1
  EXPECT_EQ(TextAt(r[2], 825, 9), "VZTAZ    ");
  EXPECT_EQ(F64At(r[3], 680), 1.0375);
  // Node fields are stored as one array per field, not node by node. The 45 states start at 1400,
  // so node 45 is at 44 * 2 = 88; they end at 1490, where the 40 QKOMP values start, and 1490 + 80
  // = 1570 is the length of the record.
  EXPECT_EQ(I16At(r[3], 1400 + 88), 7);
  EXPECT_EQ(I16At(r[3], 1490 + 78), -33);
  // The last byte of the 430-byte record. It has to be read as signed, since -1 is stored as 0xFF.
  EXPECT_EQ(static_cast<int8_t>(r[6][429]), -1);
  EXPECT_EQ(r[8][44], 9);
  EXPECT_EQ(I16At(r[11], 2640), 14);
  EXPECT_EQ(I16At(r[11], 3308), 31);
  // The 45 doubles of the other diagonal array take 360 bytes, and element 44 lies 352 bytes
  // further on.
  EXPECT_EQ(F64At(r[11], 360 + 44 * 8), -12.5);
  EXPECT_EQ(r[15][29], 3);
  EXPECT_EQ(I16At(r[16], 135), 5);
  EXPECT_EQ(r[16][284], 't');
  EXPECT_EQ(I16At(r[22], 60), 9);
  EXPECT_EQ(F32At(r[22], 85 + 9 * 20), 11.5f);
  EXPECT_EQ(r[22][434], 'D');
  EXPECT_EQ(TextAt(r[28], 64, 9), "T40      ");
  EXPECT_EQ(TextAt(r[33], 97, 6), "AB*   ");
  EXPECT_EQ(r[35][4], 0);
}

// ---- round trip -------------------------------------------------------------------------

TEST(VariantRoundTrip, RestoresEveryStoredFieldBitForBit) {
  for (unsigned seed : {1u, 2u, 3u, 42u}) {
    auto original = RandomNetwork(seed);
    VariantImage img = EncodeVariant(*original);
    auto loaded = std::make_unique<Network>();
    std::string why;
    ASSERT_TRUE(DecodeVariant(img.data(), img.size(), *loaded, why)) << why;
    EXPECT_EQ(EncodeVariant(*loaded), img) << "seed " << seed;
    // A few fields compared directly as well, NaN patterns included.
    EXPECT_EQ(0, std::memcmp(loaded->matrix.off_g.data(), original->matrix.off_g.data(),
                             original->matrix.off_g.size() * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(&loaded->c.message, &original->c.message, 300));
    for (int i = 1; i <= kMaxCompNodes; ++i) {
      EXPECT_EQ(std::bit_cast<uint64_t>(loaded->node(i).U), std::bit_cast<uint64_t>(original->node(i).U));
      EXPECT_EQ(std::bit_cast<uint64_t>(loaded->node(i).angle), std::bit_cast<uint64_t>(original->node(i).angle));
    }
  }
}

TEST(VariantRoundTrip, FieldsOutsideTheFileKeepTheirValues) {
  auto net = std::make_unique<Network>();
  net->Reset();
  // A value is put into a field that the format does not hold, and a sink is attached. Both must
  // survive although the decoder replaces the model from a scratch copy.
  net->c.heading_filler.set(" .. ");
  CollectingSink sink;
  net->sink = &sink;
  VariantImage img = EncodeVariant(*RandomNetwork(5));
  std::string why;
  ASSERT_TRUE(DecodeVariant(img.data(), img.size(), *net, why)) << why;
  EXPECT_EQ(net->c.heading_filler.view(), " .. ");
  EXPECT_EQ(net->sink, &sink);
}

TEST(VariantFile, SaveAndLoadThroughTheFileSystem) {
  const testing::ScratchDir scratch("sitcalc_variant_");
  const std::string dir = scratch.str();
  const std::string path = dir + "/v.bin";
  auto original = RandomNetwork(11);
  std::string error;
  ASSERT_EQ(SaveVariantFile(*original, path, &error), VariantStatus::kOk) << error;
  EXPECT_EQ(testing::FileBytes(path).size(), 10951u);
  EXPECT_TRUE(IsVariantFile(path));
  auto loaded = std::make_unique<Network>();
  ASSERT_EQ(LoadVariantFile(*loaded, path), VariantStatus::kOk);
  EXPECT_EQ(EncodeVariant(*loaded), EncodeVariant(*original));
  unlink(path.c_str());
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "temporary file left behind";
}

// A network whose counts or indices leave its own tables fits neither
// version: it is refused with a message saying what does not fit, and the
// file already there stays as it was (a file of cut tables would be another
// network).
TEST(VariantFile, ANetworkThatDoesNotFitIsRefusedAndNoFileWritten) {
  const testing::ScratchDir scratch("sitcalc_variant_");
  const std::string dir = scratch.str();
  const std::string path = dir + "/v.bin";
  {
    std::ofstream(path) << "old";
  }
  const struct {
    const char* what;
    void (*enlarge)(Network&);
    const char* named;
  } cases[] = {
      {"more nodes than slots", [](Network& n) { n.c.NUZ = kMaxNodes + 1; }, "POCET UZLU"},
      {"a line end beyond the slots",
       [](Network& n) {
         n.c.NVED = 1;
         n.line(1).to = kMaxCompNodes + 1;
       },
       "VEDENI 1: KON.UZ"},
      {"more matrix positions than slots", [](Network& n) { n.matrix.n_factor = kMaxOffDiag + 1; },
       "POCET POZIC MATICE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto net = RandomNetwork(5);
    std::string why;
    ASSERT_TRUE(FitsVariantFile(*net, why)) << why;
    c.enlarge(*net);
    EXPECT_FALSE(FitsVariantFile(*net, why));
    EXPECT_NE(why.find(c.named), std::string::npos) << why;
    std::string error;
    EXPECT_EQ(SaveVariantFile(*net, path, &error), VariantStatus::kDoesNotFit);
    EXPECT_NE(error.find("NEVEJDE"), std::string::npos) << error;
    EXPECT_EQ(testing::FileBytes(path).size(), 3u);
  }
  unlink(path.c_str());
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "temporary file left behind";
}

// The requests, the saving run's error state and the results of the
// network held before are cleared; the computation parameters are data and
// keep their saved values.
TEST(VariantFile, FinishingTheLoadClearsTheRequestsAndTheErrorState) {
  auto net = std::make_unique<Network>();
  // Every flag is set first, so that a zero afterwards can only come from FinishVariantLoad.
  net->c.check_request = net->c.order_request = net->c.config_request = 1;
  net->c.results_valid = 1;
  net->c.error = 1;
  net->c.numeric_reported = 1;
  net->c.NIMN = 5;
  net->c.PJAK = 1;
  net->c.start_mode = 'P';
  FinishVariantLoad(*net);
  EXPECT_EQ(net->c.check_request, 0);
  EXPECT_EQ(net->c.order_request, 0);
  EXPECT_EQ(net->c.config_request, 0);
  EXPECT_EQ(net->c.error, 0);
  EXPECT_EQ(net->c.numeric_reported, 0);
  EXPECT_EQ(net->c.results_valid, 0) << "reports would print the old network's results";
  EXPECT_EQ(net->c.NIMN, 5);
  EXPECT_EQ(net->c.PJAK, 1);
  EXPECT_EQ(net->c.start_mode, 'P');
}

// A variant file is an input like any other: a name carrying an escape
// sequence must not reach a terminal or a report as one.
TEST(VariantFile, FinishingTheLoadBlanksControlCharactersOfItsTexts) {
  auto net = std::make_unique<Network>();
  net->node(1).name.set("A\x1b[2J");
  net->line(3).name.set("L\x07\x7f");
  net->c.network_name.set("SIT\x1b]0;x\x07");
  net->trafo2_type(1).name.set("T\nX");
  std::memcpy(net->node(2).name.c, "B\0\0\0\0\0\0\0\0", 9);
  FinishVariantLoad(*net);
  EXPECT_EQ(net->node(1).name.view(), "A [2J    ");
  EXPECT_EQ(net->line(3).name.view(), "L        ");
  EXPECT_EQ(net->c.network_name.trimmed(), "SIT ]0;x");
  EXPECT_EQ(net->trafo2_type(1).name.view(), "T X      ");
  EXPECT_EQ(net->node(2).name.view(), std::string_view("B\0\0\0\0\0\0\0\0", 9))
      << "NUL padding is kept, so the file saves back as it was read";
}

TEST(VariantFile, AFailedSaveLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  const testing::ScratchDir scratch("sitcalc_variant_");
  const std::string dir = scratch.str();
  const std::string path = dir + "/v.bin";
  { std::ofstream(path) << "old contents"; }
  chmod(dir.c_str(), 0555);  // no new file can be created next to it
  std::string error;
  EXPECT_EQ(SaveVariantFile(*RandomNetwork(3), path, &error), VariantStatus::kCannotWrite);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("PUVODNI SOUBOR ZUSTAL BEZE ZMENY"), std::string::npos) << error;
  chmod(dir.c_str(), 0755);
  auto bytes = testing::FileBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old contents");
  unlink(path.c_str());
}

TEST(VariantFile, AWriteThatRunsOutOfSpaceLeavesTheOldFile) {
  // A file size limit makes write() fail part way, as a full disk does.
  const testing::ScratchDir scratch("sitcalc_variant_");
  const std::string dir = scratch.str();
  const std::string path = dir + "/v.bin";
  { std::ofstream(path) << "old contents"; }
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  VariantStatus st = SaveVariantFile(*RandomNetwork(3), path, &error);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(st, VariantStatus::kCannotWrite);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  auto bytes = testing::FileBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old contents");
  unlink(path.c_str());
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "temporary file left behind";
}

// ---- stored files -----------------------------------------------------------------

const std::string kFixtures = std::string(SITCALC_TESTDATA) + "/variant/";

// A variant file of a small network, kept so that the format stays what
// files already on disk hold.
TEST(VariantFixture, TheStoredFileLoadsAndWritesBackUnchanged) {
  auto net = std::make_unique<Network>();
  ASSERT_EQ(LoadVariantFile(*net, kFixtures + "small.var"), VariantStatus::kOk);
  EXPECT_EQ(net->c.NUZ, 3);
  EXPECT_EQ(net->c.NVED, 1);
  EXPECT_EQ(net->c.NT2, 1);
  EXPECT_EQ(net->c.network_name.trimmed(), "MALA ZKUSEBNI SIT");
  EXPECT_EQ(net->node(3).name.trimmed(), "UZEL3");
  EXPECT_EQ(net->node(3).PODB, 12.5f);
  EXPECT_EQ(net->node(2).U, 1.0312);
  EXPECT_EQ(net->UJMEN(3), 22.0f);
  EXPECT_EQ(net->line_own_rec(1).B, 33.0f);
  EXPECT_EQ(net->trafo2(1).letter, 't');
  EXPECT_EQ(net->trafo2_type(1).UN1, 115.0f);
  EXPECT_EQ(net->matrix.order[0], 3);
  VariantImage img = EncodeVariant(*net);
  auto file = testing::FileBytes(kFixtures + "small.var");
  EXPECT_TRUE(std::equal(img.begin(), img.end(), file.begin(), file.end()));
}

TEST(VariantFixture, DamagedFilesAreRefusedAndTheModelStays) {
  struct Case {
    const char* file;
    const char* reason;
    VariantStatus status;
  };
  // Framing faults name the record, while values out of range name the table entry, the value and
  // the allowed range. The order case uses 46, the first number above the limit of 45. A file that
  // cannot be read has its own status, as nothing is known about its contents.
  const Case cases[] = {
      {"truncated.var", "SOUBOR JE ZKRACEN (ZAZNAM 11)", VariantStatus::kDamaged},
      {"padded.var", "ZA ZNACKOU KONCE SOUBORU JSOU DALSI DATA", VariantStatus::kDamaged},
      {"no_end_mark.var", "CHYBI ZNACKA KONCE SOUBORU", VariantStatus::kDamaged},
      {"early_end_mark.var", "PREDCASNA ZNACKA KONCE SOUBORU (ZAZNAM 20)", VariantStatus::kDamaged},
      {"bad_trailing_length.var", "NESOUHLASI DELKOVE BAJTY BLOKU (ZAZNAM 11)", VariantStatus::kDamaged},
      {"bad_length_byte.var", "CHYBNY DELKOVY BAJT BLOKU (ZAZNAM 6)", VariantStatus::kDamaged},
      {"short_record.var", "ZAZNAM JE KRATSI NEZ MA BYT (ZAZNAM 4)", VariantStatus::kDamaged},
      {"long_record.var", "ZAZNAM JE DELSI NEZ MA BYT (ZAZNAM 4)", VariantStatus::kDamaged},
      {"too_many_nodes.var", "POCET UZLU = 41 MIMO ROZSAH 0..40", VariantStatus::kDamaged},
      {"level_out_of_range.var", "UZEL 1: HLADINA NAPETI = 6 MIMO ROZSAH 0..5", VariantStatus::kDamaged},
      {"line_end_out_of_range.var", "VEDENI 1: POC.UZ = 300 MIMO ROZSAH 0..45", VariantStatus::kDamaged},
      {"order_out_of_range.var", "PORADI 1: UZEL = 46 MIMO ROZSAH 0..45", VariantStatus::kDamaged},
      {"no_mark.var", "NENI TO VARIANTNI SOUBOR", VariantStatus::kDamaged},
      {"empty.var", "NENI TO VARIANTNI SOUBOR", VariantStatus::kDamaged},
      {"no_such_file.var", "NELZE CIST SOUBOR", VariantStatus::kCannotOpen},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.file);
    // The target is filled with random data rather than reset, so that even a partly applied load
    // would change its image.
    auto net = RandomNetwork(99);
    CollectingSink sink;
    net->sink = &sink;
    auto before = std::make_unique<Network>(*net);
    const std::string path = kFixtures + cs.file;
    EXPECT_EQ(LoadVariantFile(*net, path), cs.status);
    EXPECT_NE(sink.screen.find(cs.reason), std::string::npos) << sink.screen;
    EXPECT_NE(sink.screen.find(cs.file), std::string::npos) << sink.screen;
    EXPECT_NE(sink.report.find(cs.reason), std::string::npos) << sink.report;
    EXPECT_EQ(net->c.error, 1);
    // Apart from the message the refusal itself leaves, nothing changed.
    before->c.message = net->c.message;
    before->c.error = net->c.error;
    before->c.warning_mark = net->c.warning_mark;
    EXPECT_EQ(EncodeVariant(*net), EncodeVariant(*before));
  }
}

// A NaN or an infinity in any floating-point field, used slot or not, makes
// the file damaged: it is refused and the model in memory stays as it was.
TEST(VariantFile, NonFiniteValuesAreRefusedAndTheModelStays) {
  constexpr float kNanF = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfF = std::numeric_limits<float>::infinity();
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    void (*poison)(Network&);
    int record;
  };
  const Case cases[] = {
      {"EDP", [](Network& n) { n.c.EDP = kNanF; }, 1},
      {"RKQ", [](Network& n) { n.c.RKQ = -kInfF; }, 1},
      {"PODB", [](Network& n) { n.node(1).PODB = kNanF; }, 3},
      {"QODB of an unused slot", [](Network& n) { n.nodes[kMaxNodes - 1].QODB = kInfF; }, 3},
      {"U", [](Network& n) { n.node(2).U = kInf; }, 3},
      {"angle", [](Network& n) { n.node(kMaxCompNodes).angle = kNan; }, 3},
      {"QDOD", [](Network& n) { n.deliveries[0].QDOD = kNanF; }, 6},
      {"EZAD", [](Network& n) { n.supplies[0].EZAD = -kInfF; }, 6},
      {"short-circuit impedance", [](Network& n) { n.short_imps[0].z1.im = kNanF; }, 7},
      {"area exchange", [](Network& n) { n.areas[0].exchange_q = kNanF; }, 9},
      {"matrix diagonal", [](Network& n) { n.matrix.diag_g[0] = kNan; }, 11},
      {"matrix off-diagonal", [](Network& n) { n.matrix.off_b[kMaxOffDiag - 1] = -kInf; }, 11},
      {"DELKA", [](Network& n) { n.lines[0].DELKA = kNanF; }, 12},
      {"PREVOD", [](Network& n) { n.trafo2s[0].PREVOD = kInfF; }, 16},
      {"three-winding Ek", [](Network& n) { n.trafo3_own[0].Ek[2] = kNanF; }, 22},
      {"line type B", [](Network& n) { n.line_types[0].B = kNanF; }, 26},
      {"three-winding type earthing", [](Network& n) { n.trafo3_types[4].earth[2].re = kInfF; }, 31},
  };
  const testing::ScratchDir scratch("sitcalc_variant_");
  const std::string dir = scratch.str();
  const std::string path = dir + "/nan.var";
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    auto poisoned = RandomNetwork(5);
    cs.poison(*poisoned);
    std::string error;
    ASSERT_EQ(SaveVariantFile(*poisoned, path, &error), VariantStatus::kOk) << error;
    auto net = RandomNetwork(6);
    CollectingSink sink;
    net->sink = &sink;
    auto before = std::make_unique<Network>(*net);
    EXPECT_EQ(LoadVariantFile(*net, path), VariantStatus::kDamaged);
    const std::string reason =
        "HODNOTA NENI KONECNE CISLO (ZAZNAM " + std::to_string(cs.record) + ")";
    EXPECT_NE(sink.screen.find(reason), std::string::npos) << sink.screen;
    EXPECT_EQ(net->c.error, 1);
    before->c.message = net->c.message;
    before->c.error = net->c.error;
    before->c.warning_mark = net->c.warning_mark;
    EXPECT_EQ(EncodeVariant(*net), EncodeVariant(*before));
  }
  unlink(path.c_str());
}

// Every way of cutting a sound file short is refused.
TEST(VariantDecode, EveryTruncationIsRefused) {
  VariantImage img = EncodeVariant(*RandomNetwork(4));
  auto net = std::make_unique<Network>();
  net->Reset();
  const VariantImage before = EncodeVariant(*net);
  // Covers every length from 0 to 10950. The same net is used throughout, so a change made by any
  // attempt is still there for the single comparison after the loop.
  for (std::size_t n = 0; n < img.size(); ++n) {
    std::string why;
    ASSERT_FALSE(DecodeVariant(img.data(), n, *net, why)) << n;
    ASSERT_FALSE(why.empty());
  }
  EXPECT_EQ(EncodeVariant(*net), before);
}

// ---- the wide file ------------------------------------------------------------

struct WideSizes {
  int nodes, fictitious, lines, line_own, trafo2s, trafo2_own, trafo3s, trafo3_own;
  int deliveries, supplies, levels, load_chars, short_imps, short_ratings, positions;
};

// A network beyond the classic slots with every byte random, then every
// count set to the sizes and every index within the counts: a sound model
// whose wide file holds something distinctive in every field.
std::unique_ptr<Network> WideRandomNetwork(unsigned seed, const WideSizes& z) {
  auto net = RandomNetwork(seed);
  Network& n = *net;
  n.ReserveNodes(z.nodes);
  n.ReserveLines(z.lines), n.ReserveTrafo2s(z.trafo2s), n.ReserveTrafo3s(z.trafo3s);
  Network::Reserve(n.line_own, z.line_own), Network::Reserve(n.trafo2_own, z.trafo2_own);
  Network::Reserve(n.trafo3_own, z.trafo3_own), Network::Reserve(n.deliveries, z.deliveries);
  Network::Reserve(n.supplies, z.supplies), Network::Reserve(n.levels, z.levels);
  Network::Reserve(n.load_chars, z.load_chars), Network::Reserve(n.short_imps, z.short_imps);
  Network::Reserve(n.short_ratings, z.short_ratings);
  n.matrix.Reserve(n.node_slots(), z.positions);
  std::mt19937 gen(seed);
  RandomBytes(gen, n.nodes), RandomBytes(gen, n.lines), RandomBytes(gen, n.line_own);
  RandomBytes(gen, n.trafo2s), RandomBytes(gen, n.trafo2_own), RandomBytes(gen, n.trafo3s);
  RandomBytes(gen, n.trafo3_own), RandomBytes(gen, n.deliveries), RandomBytes(gen, n.supplies);
  RandomBytes(gen, n.levels), RandomBytes(gen, n.load_chars), RandomBytes(gen, n.short_imps);
  RandomBytes(gen, n.short_ratings);
  RandomBytes(gen, n.selection.node), RandomBytes(gen, n.selection.line);
  RandomBytes(gen, n.selection.trafo2), RandomBytes(gen, n.selection.trafo3);
  MatrixBlock& m = n.matrix;
  RandomBytes(gen, m.diag_g), RandomBytes(gen, m.diag_b), RandomBytes(gen, m.off_g), RandomBytes(gen, m.off_b);
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(gen() % static_cast<unsigned>(hi - lo + 1)); };
  ControlBlock& c = n.c;
  const int comp = z.nodes + z.fictitious;
  c.NUZ = z.nodes, c.NNODES = comp, c.n_fict = z.fictitious;
  c.n_fict_lines = c.n_fict_trafo2 = c.n_fict_trafo3 = 0;
  c.NVED = z.lines, c.n_line_own = z.line_own, c.NT2 = z.trafo2s, c.n_trafo2_own = z.trafo2_own;
  c.NT3 = z.trafo3s, c.n_trafo3_own = z.trafo3_own, c.n_branches = z.lines + z.trafo2s + z.trafo3s;
  c.n_delivery = z.deliveries, c.NAP = z.supplies, c.n_levels = z.levels;
  c.n_load_chars = z.load_chars, c.n_short_imp = z.short_imps, c.n_short_rating = z.short_ratings;
  c.NEQ = pick(0, comp), c.n_joined = pick(0, z.nodes), c.ref_node = pick(0, z.nodes);
  for (auto& e : c.end_nodes) e = pick(0, comp);
  for (int i = 1; i <= comp; ++i) {
    Node& x = n.node(i);
    x.state = i % 3 == 0 ? pick(1, z.nodes) : i % 3 == 1 ? kNodeConnected : kNodeIsolated;
    x.auto_isolated = static_cast<uint8_t>(pick(0, 1));
    x.level = pick(0, z.levels), x.area = static_cast<int8_t>(pick(0, kMaxAreas));
    x.group = pick(-128, 127), x.QKOMP = static_cast<int16_t>(pick(-30000, 30000));
    x.delivery = pick(0, z.deliveries), x.supply = pick(0, z.supplies);
    x.load_char = pick(0, z.load_chars), x.short_imp = pick(0, z.short_imps);
    x.short_rating = pick(0, z.short_ratings);
  }
  for (int k = 1; k <= z.lines; ++k) {
    Line& l = n.line(k);
    l.from = pick(0, comp), l.to = pick(0, comp), l.type = pick(-z.line_own, c.n_line_types);
  }
  for (int k = 1; k <= z.trafo2s; ++k) {
    Trafo2& t = n.trafo2(k);
    t.from = pick(0, comp), t.to = pick(0, comp), t.type = pick(-z.trafo2_own, c.n_trafo2_types);
  }
  for (int k = 1; k <= z.trafo3s; ++k) {
    Trafo3& t = n.trafo3(k);
    for (auto& x : t.node) x = pick(0, comp);
    t.type = pick(-z.trafo3_own, c.n_trafo3_types);
  }
  m.n_factor = z.positions;
  for (int r = 0; r <= comp; ++r) {
    const auto i = static_cast<std::size_t>(r);
    m.adm_row[i] = pick(0, z.positions + 1), m.fac_row[i] = pick(0, z.positions + 1);
    m.order[i] = pick(0, comp);
  }
  for (int p = 0; p < z.positions; ++p)
    m.adm_col[static_cast<std::size_t>(p)] = pick(0, comp), m.fac_col[static_cast<std::size_t>(p)] = pick(0, comp);
  return net;
}

// 303 computational nodes, 400 lines with 150 own records (beyond an 8-bit
// reference), 60 + 12 transformers, side tables beyond their slots.
constexpr WideSizes kLarge = {300, 3, 400, 150, 60, 30, 12, 7, 200, 20, 7, 6, 8, 6, 2000};
// Just beyond the classic slots, small enough to cut at every byte.
constexpr WideSizes kSmall = {41, 2, 3, 1, 2, 0, 1, 1, 2, 1, 1, 0, 1, 0, 7};

std::vector<unsigned char> WideImage(const Network& net) {
  std::vector<unsigned char> bytes;
  std::string why;
  EXPECT_TRUE(EncodeVariantFile(net, bytes, why)) << why;
  return bytes;
}

// Where data byte `offset` of record `no` (0: the header) lies in the file.
std::size_t FileOffset(const std::vector<unsigned char>& f, int no, std::size_t offset) {
  std::size_t p = 1;
  for (int r = 0; r < no; ++r)
    for (;;) {
      const unsigned char l = f[p];
      p += (l == 0x81 ? 128u : l) + 2u;
      if (l != 0x81) break;
    }
  while (offset >= 128 && f[p] == 0x81) p += 130, offset -= 128;
  return p + 1 + offset;
}

void PutI32(std::vector<unsigned char>& f, std::size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) f[at + static_cast<std::size_t>(b)] = static_cast<unsigned char>(u >> (8 * b));
}

TEST(WideVariant, ANetworkBeyondTheClassicFileIsSavedWideAndLoadsBitForBit) {
  auto original = WideRandomNetwork(11, kLarge);
  std::string why;
  EXPECT_FALSE(FitsVariantFile(*original, why));
  const std::vector<unsigned char> bytes = WideImage(*original);
  ASSERT_GT(bytes.size(), 3u);
  EXPECT_EQ(bytes[0], 'K');
  EXPECT_EQ(bytes[1], 88);  // the header: one block of 88 bytes
  EXPECT_EQ(TextAt(bytes, 2, 8), "SITCALCV");
  EXPECT_EQ(bytes.back(), 0x82);
  // Into a model of the classic size, which grows for it.
  auto loaded = std::make_unique<Network>();
  ASSERT_TRUE(DecodeVariant(bytes.data(), bytes.size(), *loaded, why)) << why;
  EXPECT_EQ(loaded->c.NUZ, 300);
  EXPECT_EQ(loaded->c.n_line_own, 150);
  EXPECT_EQ(loaded->line(400).type, original->line(400).type);
  EXPECT_EQ(std::bit_cast<uint64_t>(loaded->node(303).U), std::bit_cast<uint64_t>(original->node(303).U));
  EXPECT_EQ(loaded->matrix.fac_col[1999], original->matrix.fac_col[1999]);
  EXPECT_TRUE(EncodeWideVariant(*loaded) == bytes);
  // The file does not depend on what the model held before it, nor on how
  // large its tables have grown.
  auto again = WideRandomNetwork(12, {500, 5, 600, 200, 90, 40, 20, 9, 300, 30, 9, 8, 9, 8, 3000});
  ASSERT_TRUE(DecodeVariant(bytes.data(), bytes.size(), *again, why)) << why;
  EXPECT_TRUE(EncodeWideVariant(*again) == bytes);
  EXPECT_EQ(again->node(304).name, Node().name);  // beyond the counts: as a fresh model
  // The classic file's reader finds its first record too short.
  const auto first = Records(bytes, 1);
  EXPECT_LT(first[1].size(), static_cast<std::size_t>(kVariantRecordBytes[1]));
}

TEST(WideVariant, ANetworkThatFitsTheClassicFileIsSavedClassic) {
  auto net = RandomNetwork(3);
  std::vector<unsigned char> bytes;
  std::string why;
  ASSERT_TRUE(EncodeVariantFile(*net, bytes, why)) << why;
  const VariantImage classic = EncodeVariant(*net);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), classic.begin(), classic.end()));
  // Its wide file loads too, to the same model.
  const std::vector<unsigned char> wide = EncodeWideVariant(*WideRandomNetwork(3, kSmall));
  auto loaded = std::make_unique<Network>();
  ASSERT_TRUE(DecodeVariant(wide.data(), wide.size(), *loaded, why)) << why;
  EXPECT_TRUE(EncodeWideVariant(*loaded) == wide);
}

TEST(WideVariant, SaveWritesTheWideFileThroughTheFileSystem) {
  const testing::ScratchDir scratch("sitcalc_variant_");
  const std::string dir = scratch.str();
  const std::string path = dir + "/wide.var";
  auto original = WideRandomNetwork(5, kLarge);
  std::string error;
  ASSERT_EQ(SaveVariantFile(*original, path, &error), VariantStatus::kOk) << error;
  EXPECT_TRUE(IsVariantFile(path));
  EXPECT_TRUE(testing::FileBytes(path) == EncodeWideVariant(*original));
  auto loaded = std::make_unique<Network>();
  ASSERT_EQ(LoadVariantFile(*loaded, path), VariantStatus::kOk);
  EXPECT_TRUE(EncodeWideVariant(*loaded) == EncodeWideVariant(*original));
  // A network whose counts or indices leave its own tables is in no file.
  original->line(1).to = original->c.NNODES + 1;
  EXPECT_EQ(SaveVariantFile(*original, path, &error), VariantStatus::kDoesNotFit);
  EXPECT_NE(error.find("VEDENI 1: KON.UZ = 304 MIMO ROZSAH 0..303"), std::string::npos) << error;
  unlink(path.c_str());
}

// Every damage of a wide file is refused with a message naming the record,
// and the model in memory stays as it was (its tables not grown either).
TEST(WideVariant, DamagedWideFilesAreRefusedAndTheModelStays) {
  auto source = WideRandomNetwork(21, kLarge);
  const std::vector<unsigned char> sound = WideImage(*source);
  const std::size_t kNuzAt = 44;  // in record 1: five reals, a count, two reals, three integers
  using Damage = void (*)(std::vector<unsigned char>&);
  struct Case {
    const char* what;
    Damage damage;
    const char* reason;
  };
  const Case cases[] = {
      {"bad magic", [](auto& f) { f[2] = 'X'; }, "CHYBNY PODPIS SOUBORU (ZAHLAVI)"},
      {"unknown version", [](auto& f) { PutI32(f, FileOffset(f, 0, 8), 3); },
       "NEZNAMA VERZE SOUBORU 3 (ZAHLAVI)"},
      {"version 1 in a wide header", [](auto& f) { PutI32(f, FileOffset(f, 0, 8), 1); },
       "NEZNAMA VERZE SOUBORU 1 (ZAHLAVI)"},
      {"a count beyond any table", [](auto& f) { PutI32(f, FileOffset(f, 0, 12), kMaxTableEntries + 1); },
       "POCET UZLU = 16777217 MIMO ROZSAH 0..16777216 (ZAHLAVI)"},
      {"a negative count", [](auto& f) { PutI32(f, FileOffset(f, 0, 12 + 4 * 10), -1); },
       "POCET VEDENI = -1 MIMO ROZSAH 0..16777216 (ZAHLAVI)"},
      {"more areas than their codes", [](auto& f) { PutI32(f, FileOffset(f, 0, 12 + 4 * 9), 36); },
       "POCET OBLASTI = 36 MIMO ROZSAH 0..35 (ZAHLAVI)"},
      {"a count the records do not bear out", [](auto& f) { PutI32(f, FileOffset(f, 0, 12 + 4 * 10), 401); },
       "(ZAZNAM 12)"},
      {"a count of the control block against the header",
       [](auto& f) { PutI32(f, FileOffset(f, 1, kNuzAt), 299); },
       "POCTY NESOUHLASI S RIDICIM BLOKEM (ZAHLAVI)"},
      {"a count beyond its table", [](auto& f) { PutI32(f, FileOffset(f, 1, kNuzAt), 301); },
       "POCET UZLU = 301 MIMO ROZSAH 0..300"},
      {"an index beyond its count",
       [](auto& f) { PutI32(f, FileOffset(f, 12, 400 * 9 + 400 * 4 + 4 * 7), 304); },
       "VEDENI 8: POC.UZ = 304 MIMO ROZSAH 0..303"},
      {"an integer beyond its field in memory", [](auto& f) { PutI32(f, FileOffset(f, 8, 0), 300); },
       "HODNOTA PRESAHUJE SIRKU POLE (ZAZNAM 8)"},
      {"a NaN", [](auto& f) { PutI32(f, FileOffset(f, 3, 300 * 9), 0x7FC00000); },
       "HODNOTA NENI KONECNE CISLO (ZAZNAM 3)"},
      {"a bad length byte", [](auto& f) { f[FileOffset(f, 3, 0) - 1] = 0x90; },
       "CHYBNY DELKOVY BAJT BLOKU (ZAZNAM 3)"},
      {"a trailing length byte that differs", [](auto& f) { f[FileOffset(f, 3, 0) + 128] ^= 1; },
       "NESOUHLASI DELKOVE BAJTY BLOKU (ZAZNAM 3)"},
      {"truncated in a record", [](auto& f) { f.resize(FileOffset(f, 11, 5000)); },
       "SOUBOR JE ZKRACEN (ZAZNAM 11)"},
      {"truncated in the header", [](auto& f) { f.resize(20); }, "SOUBOR JE ZKRACEN (ZAHLAVI)"},
      {"an end mark inside", [](auto& f) { f[FileOffset(f, 20, 0) - 1] = 0x82; },
       "PREDCASNA ZNACKA KONCE SOUBORU (ZAZNAM 20)"},
      {"no end mark", [](auto& f) { f.back() = 0; }, "CHYBI ZNACKA KONCE SOUBORU"},
      {"trailing data", [](auto& f) { f.push_back(0); }, "ZA ZNACKOU KONCE SOUBORU JSOU DALSI DATA"},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    std::vector<unsigned char> file = sound;
    cs.damage(file);
    ASSERT_NE(file, sound);
    auto net = RandomNetwork(99);
    auto before = std::make_unique<Network>(*net);
    std::string why;
    EXPECT_FALSE(DecodeVariant(file.data(), file.size(), *net, why));
    EXPECT_NE(why.find(cs.reason), std::string::npos) << why;
    EXPECT_EQ(EncodeVariant(*net), EncodeVariant(*before));
    EXPECT_EQ(net->nodes.size(), before->nodes.size());
    EXPECT_EQ(net->lines.size(), before->lines.size());
  }
}

// A wide file the program wrote (the network DELIV11 of the test data, with
// eleven deliveries, as a batch run leaves it after computing) loads and
// writes back unchanged: the format stays readable and the same.
TEST(WideVariant, TheKeptWideFileLoadsAndWritesBackUnchanged) {
  const std::vector<unsigned char> kept = testing::FileBytes(kFixtures + "wide_deliv11.var");
  ASSERT_GT(kept.size(), 2u);
  EXPECT_EQ(kept[1], 88);
  auto net = std::make_unique<Network>();
  ASSERT_EQ(LoadVariantFile(*net, kFixtures + "wide_deliv11.var"), VariantStatus::kOk);
  EXPECT_EQ(net->c.NUZ, 11);
  EXPECT_EQ(net->c.n_delivery, 11);
  EXPECT_EQ(net->node(1).name.trimmed(), "R");
  EXPECT_TRUE(EncodeWideVariant(*net) == kept);
}

// Every way of cutting a sound wide file short is refused.
TEST(WideVariant, EveryTruncationIsRefused) {
  const std::vector<unsigned char> img = WideImage(*WideRandomNetwork(4, kSmall));
  auto net = std::make_unique<Network>();
  net->Reset();
  const VariantImage before = EncodeVariant(*net);
  std::string why;
  ASSERT_TRUE(DecodeVariant(img.data(), img.size(), *std::make_unique<Network>(), why)) << why;
  for (std::size_t n = 0; n < img.size(); ++n) {
    ASSERT_FALSE(DecodeVariant(img.data(), n, *net, why)) << n;
    ASSERT_FALSE(why.empty());
  }
  EXPECT_EQ(EncodeVariant(*net), before);
  EXPECT_EQ(net->node_slots(), kMaxCompNodes);
}

}  // namespace
}  // namespace sitcalc
