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

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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

// Writes one record of n (1..3400) data bytes as its blocks into out and
// returns the bytes written (n plus two per block).
std::size_t FrameVariantRecord(const unsigned char* data, int n, unsigned char* out);

using VariantImage = std::array<unsigned char, kVariantFileBytes>;

enum class VariantStatus {
  kOk,
  kCannotOpen,   // missing or unreadable file
  kDamaged,      // not a whole, sound variant file
  kCannotWrite,  // the file (or its temporary) could not be written
};

// The file image of the model as it is now.
VariantImage EncodeVariant(const Network& net);

// Decodes a file image into net. The image is read into a scratch copy first;
// net is replaced only when the whole image is sound (framing, record
// lengths, end mark, no trailing bytes, counts within the tables' capacities,
// indices within range and every floating-point field a finite number). On failure net is untouched and why says what
// is wrong (Czech capitals, without the file name).
bool DecodeVariant(const unsigned char* data, std::size_t size, Network& net,
                   std::string& why);

// Writes the variant file through a temporary file in the same directory
// that replaces the target only when complete; a failed write leaves an
// existing file as it was. On failure error (when given) holds a message
// naming the file. No dialogue: the caller has asked for the name and
// confirmed any overwrite.
VariantStatus SaveVariantFile(const Network& net, const std::string& path,
                              std::string* error = nullptr);

// Loads a variant file into net. Only the records are loaded; the settings
// that finish a variant read are applied by FinishVariantLoad. On failure the
// refusal is reported through ShowMessage (severity 3, screen and report,
// naming the file), which sets the error flag; the model otherwise stays as
// it was.
VariantStatus LoadVariantFile(Network& net, const std::string& path);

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

}  // namespace sitcalc
