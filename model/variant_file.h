#pragma once
// The variant file: a binary snapshot of the whole network model in 35
// records, so that work can go on exactly where it stopped (voltages,
// admittance matrix and elimination order included).
//
// Layout: byte 0 is 'K'; each record is one or more blocks "L data L"
// (L = 0x81: 128 bytes and the record goes on; L = 0..0x80: the last block
// with L bytes); one byte 0x82 ends the file. Numbers are little-endian.
// Every field is written and read one by one in a fixed order, so the file
// does not depend on how the compiler lays out the structs.
//
// Two versions share that framing and the order of the fields:
// - The classic file holds the classic slots of every table, used or not,
//   each integer in its own width (I8, I16, ...): 10951 bytes whatever the
//   network. Its first record is 162 bytes, so the file starts "K" 0x81.
//   Every network that fits it is written in it.
// - The wide file (version 2), for a network beyond the classic slots or
//   field widths, starts with a header record of 88 bytes (one block, so
//   "K" 0x58): the magic "SITCALCV", the version (I32) and 19 counts (I32):
//   network nodes, computational nodes, matrix positions, deliveries,
//   supplies, voltage levels, load characteristics, short-circuit
//   impedances and ratings, areas, lines, own line records,
//   two-winding transformers, their own records, three-winding ones, their
//   own records, line, two- and three-winding types (the counts of the
//   control block; the matrix positions: as far as the row pointers and the
//   factor count reach; the areas: the classic nine, or NOBL when more).
//   Then the 35 records
//   with the fields of the classic ones, each table's columns holding the
//   entries 1..count the header names (row pointers and the elimination
//   order one more than the computational nodes), and every integer an I32.
//   A record may then be empty (a block with L = 0). A reader of the
//   classic file refuses it: its first record is too short.
//   QKOMP and the reactive limits, reals kept in integer fields, are whole
//   there; a network with a value that is not whole (which only the wide
//   file takes) has one more record after the 35, their exact values
//   (QKOMP of each node, the lower and upper limit of each supply, R32).
//   A wide file without it holds them all whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/input_file.h"
#include "model/network.h"

namespace sitcalc {

inline constexpr unsigned char kVariantMark = 0x4B;  // 'K'
inline constexpr unsigned char kVariantEnd = 0x82;
inline constexpr unsigned char kBlockContinues = 0x81;
inline constexpr int kBlockBytes = 128;
inline constexpr int kVariantRecords = 35;
inline constexpr std::size_t kVariantDataBytes = 10737;   // the 35 records
inline constexpr std::size_t kVariantFileBytes = 10951;   // with framing

// Data bytes of each record, records numbered 1..35 (index 0 unused).
inline constexpr std::array<int, kVariantRecords + 1> kVariantRecordBytes = {
    0,    162, 834, 1570, 45,  40,  430, 220, 45,  72,  9,   3400, 780,
    30,   120, 30,  285,  15,  15,  30,  120, 235, 435, 5,   5,    160,
    230,  80,  456, 192,  395, 160, 6,   115, 6,   5};

// Blocks a record of n bytes is written in: (n - 1) div 128 full ones with
// L = 0x81 and a last one with the remaining 1..128 bytes.
constexpr int VariantBlocks(int n) { return (n - 1) / kBlockBytes + 1; }

constexpr std::size_t VariantFramedSize() {
  std::size_t total = 2;  // 'K' and the end mark
  for (int r = 1; r <= kVariantRecords; ++r)
    total += static_cast<std::size_t>(kVariantRecordBytes[r] + 2 * VariantBlocks(kVariantRecordBytes[r]));
  return total;
}
constexpr std::size_t VariantDataSize() {
  std::size_t total = 0;
  for (int r = 1; r <= kVariantRecords; ++r) total += static_cast<std::size_t>(kVariantRecordBytes[r]);
  return total;
}
static_assert(VariantDataSize() == kVariantDataBytes);
static_assert(VariantFramedSize() == kVariantFileBytes);

// Writes one record of n data bytes as its blocks into out and returns the
// bytes written (n plus two per block).
std::size_t FrameVariantRecord(const unsigned char* data, std::size_t n, unsigned char* out);

// The wide file's header.
inline constexpr std::string_view kWideVariantMagic = "SITCALCV";
inline constexpr int32_t kWideVariantVersion = 2;

using VariantImage = std::array<unsigned char, kVariantFileBytes>;

enum class VariantStatus {
  kOk,
  kCannotOpen,   // missing or unreadable file
  kDamaged,      // not a whole, sound variant file
  kCannotWrite,  // the file (or its temporary) could not be written
  kDoesNotFit,   // counts or indices beyond the tables: no file holds the model
};

// The classic file image of the model as it is now (the classic slots of
// each table; see FitsVariantFile).
VariantImage EncodeVariant(const Network& net);

// The wide file image of the model: the entries its counts use. The counts
// and indices must lie within the tables (EncodeVariantFile checks them).
std::vector<unsigned char> EncodeWideVariant(const Network& net);

// The file the model is saved in: the classic file when the network fits it,
// else the wide file when its reader would take the network back (counts and
// indices within the tables, every real a finite number). Otherwise false,
// and why names what is wrong.
bool EncodeVariantFile(const Network& net, std::vector<unsigned char>& bytes, std::string& why);

// Decodes a file image of either version into net (the second byte tells
// them apart). The image is read into a scratch copy first; net is replaced
// only when the whole image is sound (header, framing, record lengths, end
// mark, no trailing bytes, counts within the tables the file holds, indices
// within range, integers within their fields and every floating-point field
// a finite number). On failure net is untouched and why says what is wrong
// and in which record (Czech capitals, without the file name).
bool DecodeVariant(const unsigned char* data, std::size_t size, Network& net,
                   std::string& why);

// True when the network fits the classic file: every count within the slots
// the file holds, every index within them and every integer within the width
// of its field. Otherwise why names what does not fit.
bool FitsVariantFile(const Network& net, std::string& why);

// Writes the variant file through a temporary file in the same directory
// that replaces the target only when complete; a failed write leaves an
// existing file as it was. On failure error (when given) holds a message
// naming the file. No dialogue: the caller has asked for the name and
// confirmed any overwrite. The version is chosen by EncodeVariantFile; a
// network that fits neither is refused (kDoesNotFit) before any file is
// touched.
VariantStatus SaveVariantFile(const Network& net, const std::string& path,
                              std::string* error = nullptr);

// Loads a variant file into net. Only the records are loaded; the settings
// that finish a variant read are applied by FinishVariantLoad. On failure the
// refusal is reported through ShowMessage (severity 3, screen and report,
// naming the file), which sets the error flag; the model otherwise stays as
// it was.
VariantStatus LoadVariantFile(Network& net, const std::string& path);

// The same from the bytes of a variant file already in memory; name is the
// file (or what stands for it) the refusal names.
VariantStatus LoadVariant(Network& net, std::string_view bytes, const std::string& name);

// The same from an input: from memory when it is held, else from the file.
VariantStatus LoadVariantInput(Network& net, const InputSource& in);

// The settings that finish a variant read: the connection-check, ordering
// and configuration requests are cleared (the loaded matrix and order are
// used as they are), and so are the error flag and the arithmetic-failure
// note of the run that saved the file. The computation parameters keep their
// saved values (NIMN included), so the variant computes as the network it was
// saved from would have.
// The texts of the file (names, titles) have their control characters
// blanked, as the base-data reader blanks them.
void FinishVariantLoad(Network& net);

// True when the file starts with the variant mark 'K' (false also when it
// cannot be read).
bool IsVariantFile(const std::string& path);
bool IsVariantInput(const InputSource& in);

}  // namespace sitcalc
