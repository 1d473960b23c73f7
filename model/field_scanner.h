#pragma once
// Text lines of the data files and the field scanner that takes them apart.
//
// A data line is held in a 300-column, blank-padded buffer; columns are
// counted from 1 as in the file. Fields are either ended by a comma that
// comes within the field's width + 1 columns, or are exactly the field's
// width long (name fields 9, numeric fields 7).

#include <cstdint>
#include <string>
#include <string_view>

#include "model/fixed_text.h"
#include "model/network.h"

namespace sitcalc {

inline constexpr int kLineColumns = 300;
inline constexpr int kNameWidth = 9;
inline constexpr int kNumberWidth = 7;

// One line of a data file, cut to 300 columns and blank-padded.
class TextLine {
 public:
  TextLine() { clear(); }
  explicit TextLine(std::string_view s) { set(s); }

  void clear();
  void set(std::string_view s);

  // Character at a 1-based column; a blank outside the line.
  char at(int column) const;
  char letter() const { return at(1); }
  // True for a comment line: column 1 blank or '*'.
  bool comment() const { return at(1) == ' ' || at(1) == '*'; }
  // Columns first..first+count-1 (clipped to the line).
  std::string_view columns(int first, int count) const;
  // The whole line without trailing blanks.
  std::string_view trimmed() const;
  // Replaces everything from the first '!' at or after column `from` by blanks.
  void BlankComment(int from = 1);
  // True when every column from `from` on is blank.
  bool BlankFrom(int from) const;

 private:
  char c_[kLineColumns];
  // Columns that held text before padding; every column after them is a
  // blank (blanking a comment leaves it as it was).
  int length_ = 0;
};

// Where a reader's messages go: through ShowMessage, with the worst severity
// kept for the caller and, before the first complaint about a record, the
// record itself with its file and line, so that the user sees what is meant.
class ReadLog {
 public:
  explicit ReadLog(Network& net) : net_(net) {}

  Network& net() { return net_; }
  // Message kind used for the reader's messages (screen and report).
  static constexpr int kKind = 6;

  void Say(int severity, std::string_view text, int kind = kKind);
  // Formats into the message line with snprintf, then says it.
  void Sayf(int severity, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

  // The record the next messages are about; cleared by EndRecord.
  void BeginRecord(std::string_view file, std::int64_t line_number, const TextLine& line);
  void EndRecord() { has_record_ = false; }
  // When the input echo shows every line, the record need not be repeated.
  void set_echo(bool on) { echo_ = on; }

  int worst() const { return worst_; }

 private:
  void ShowRecord();

  Network& net_;
  int worst_ = 0;
  bool echo_ = false;
  bool has_record_ = false;
  bool record_shown_ = false;
  std::string record_file_;
  std::int64_t record_line_ = 0;
  TextLine record_;
};

// Scans fields of a line from a starting column.
class FieldScanner {
 public:
  FieldScanner(ReadLog& log, const TextLine& line, int column = 3)
      : log_(log), line_(line), column_(column) {}

  // 1-based column where the next field starts.
  int column() const { return column_; }
  void set_column(int column) { column_ = column; }

  // A 9-column name field, blank-padded.
  Name9 Name();
  // A field that holds `mark` and then a whole nine-character name, the
  // comma right after it ("-ABCDEFGHI,"), which a 9-column field cannot
  // hold: the name without the mark goes to name and the cursor moves past
  // the comma. False, with the cursor left where it was, for any other field.
  bool MarkedFullName(char mark, Name9& name);
  // A 7-column integer field. A value outside [lo, hi] is an error
  // (severity 3: the record is left out); lo >= hi means no range test. A
  // value that does not fit 16 bits is reported as not a number, with the
  // field's limits. A number that runs on past the field's 7 columns in a
  // comma-separated record is refused whole, never read as two fields.
  int Integer(const char* name, int lo, int hi);
  // As Integer, for a value kept in 8 bits.
  int Integer8(const char* name, int lo, int hi);
  // A 7-column real field, range test as for Integer.
  float Real(const char* name, double lo, double hi);
  // A field that takes a real where files have long held integers: a field
  // written as an integer reads, with its messages, exactly as Integer reads
  // it; any other as Real.
  float IntegerOrReal(const char* name, int lo, int hi);
  // A real field kept as a 16-bit integer (truncated toward zero).
  int16_t RealAsInteger(const char* name, double lo, double hi);
  // A field of the given width scanned and ignored.
  void Skip(int width);
  // Whether the last scanned field held anything but blanks.
  bool given() const { return given_; }
  // The character `offset` columns after the cursor (offset 0 = cursor).
  char LetterAt(int offset) const { return line_.at(column_ + offset); }
  // True when nothing but blanks follows the cursor.
  bool RestBlank() const { return line_.BlankFrom(column_); }
  // Moves the cursor to the next non-blank column.
  void SkipBlanks();
  // True, with a message naming the field and the limits, when value does
  // not fit lo..hi of the integer it is to be kept in.
  bool BeyondStorage(const char* name, double value, int lo, int hi);

 private:
  std::string_view NextField(int width);
  std::string_view NextFieldBeforeLine(int width);
  int RunOnEnd(int start, std::string_view field) const;
  bool CheckedNumber(const char* name, bool integer, double& value);
  void RangeCheck(const char* name, double value, double lo, double hi, bool integer);


  ReadLog& log_;
  const TextLine& line_;
  int column_;
  bool given_ = false;
  // The last field was taken at its full width (no comma ended it).
  bool full_width_ = false;
};

// Number syntax of a field (blanks anywhere are ignored, empty reads as 0).
// Integers: optional sign and digits. Reals: sign, digits, optional decimal
// point, optional exponent (E or D). Returns false when the text is not a
// number or does not fit a double.
bool ParseFieldNumber(std::string_view text, bool integer, double& value);

// Connection and regulation letters.
char ConnectionLetter(char c);             // 'Y', 'y', 'D'; anything else 'Y'
char RegulationLetter(char c, bool three);  // 'S', 'P' ('T' with three); else 'S'

}  // namespace sitcalc
