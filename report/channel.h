#pragma once
// The report channel: every report goes through it to one device at a time
// -- the screen's report window (with a pager), the printer or a text file,
// in narrow (80 columns) or wide (NZR columns) form.
//
//   channel.line_count() = 0;
//   TableHeader(channel, 1, 'V', 'U', paging, width);      // title, headings
//   for each element:
//     ... WriteReportLine(channel, width, line) ...
//     TableHeader(channel, i, 'V', 'U', paging, width);    // page break, pager
//   TableHeader(channel, -1, 'V', 'U', paging, width);     // end of table
//
// On printer and file the first character of every record is a carriage
// control character: page_control before the first line of every page, a
// blank or a one-character marker on all others. The printer turns '1' into
// a form feed; a file keeps it as it is.
//
// The printer is a spool file handed to lpr (or lp) at the end of each
// report, started directly without a shell; without either the spool file
// stays and the user is told where.
//
// A report file is opened new, appended to ("Doplnit") or replaced
// ("Prepsat"): a replaced file is written to a temporary file beside it and
// renamed over the old one at the end of the first report, so a failed write
// never loses the old file. The lines that frame the reports (the variant
// header, the end of a variant or of the run; see set_framing) are no report:
// until a report follows them the old file stays, and closing the channel
// before that (Ctrl+C, another device) drops the temporary file.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/fixed_text.h"
#include "model/format.h"
#include "model/network.h"

namespace sitcalc {
namespace ui {
class Screen;
}

// Unit numbers of the devices.
inline constexpr int16_t kUnitFile = 2;
inline constexpr int16_t kUnitScreen = 5;
inline constexpr int16_t kUnitPrinter = 6;

// Columns the reports need in narrow and in wide form.
inline constexpr int kNarrowNeed = 69;
inline constexpr int kWideNeed = 75;

// How a report file is opened.
enum class FileMode { kNew, kReplace, kAppend };

// The header block of the table being printed.
struct HeaderBlock {
  static constexpr int kLines = 7;
  static constexpr int kWidth = 156;
  char text[kLines][kWidth];
  int16_t length[kLines] = {};
  int8_t blanks_after[kLines] = {};
  int8_t colour[kLines] = {};
  int first_heading = 0;   // index of the first column-heading line
  int last_line = -1;      // index of the last line
  int lines_per_element = 1;
  int element_count = 0;
  void Clear();
  std::string_view line(int i) const { return {text[i], static_cast<std::size_t>(length[i])}; }
};

class ReportChannel {
 public:
  // screen may be null (batch runs): the report then never goes to the screen.
  ReportChannel(Network& net, ui::Screen* screen);
  ~ReportChannel();
  ReportChannel(const ReportChannel&) = delete;
  ReportChannel& operator=(const ReportChannel&) = delete;

  // Report settings at start-up: the screen, narrow, NRS 66, NZR 132.
  void Init();

  // ---- device --------------------------------------------------------------
  bool is_screen() const { return net_.c.output_unit == screen_unit_; }
  int16_t output_unit() const { return net_.c.output_unit; }
  int16_t screen_unit() const { return screen_unit_; }
  std::string_view output_name() const { return net_.c.report_file.trimmed(); }
  bool wide() const { return wide_ != 0; }
  void set_wide(bool w);
  // Characters a line may have on the device in force.
  int line_limit() const;

  // The warning on screen when the lines of the width in force do not fit
  // the device.
  void CheckWidth();
  // page_control from the device and NRS.
  void SetPageControl();
  char page_control() const { return page_control_; }

  // Direct switching (batch runs, tests, the dialogue itself). Each ends the
  // device in force first. false with a message in error.
  void UseScreen();
  bool UsePrinter(std::string& error);
  bool UseFile(const std::string& path, FileMode mode, std::string& error);
  // Report lines into a descriptor the program was given (standard output
  // of a batch run), whatever it is (a file, a pipe, a socket): written into
  // as it stands, never truncated, replaced or closed; name is the report's
  // name. false with a message in error when fd is not open for writing.
  bool UseDescriptor(int fd, const std::string& name, std::string& error);
  // The lines into the device now open are held in a buffer and written
  // when the report ends (or the buffer is full) instead of line by line; a
  // replacement's temporary file and the printer's spool file are held so
  // from the start.
  void HoldLines();
  // A report is complete: the printer spool goes to lpr, a replaced file
  // takes the place of the old one (when more than framing was written).
  // Safe to call at any time.
  void EndOfReport();
  // Ends the device (at the end of the program or before Ctrl+C exits); a
  // replacement not yet committed by EndOfReport is dropped.
  void Close();
  // Lines written while set frame the reports (the variant header and the
  // closing blocks) and do not make a report of their own.
  void set_framing(bool on) { framing_ = on; }

  // ---- lines ---------------------------------------------------------------
  int16_t& line_count() { return net_.c.line_counter; }
  Name9& last_name() { return last_name_; }
  bool& print_switched_off() { return print_switched_off_; }
  // Iteration number shown in the iteration protocol's headings.
  int16_t iteration = 0;
  // Where a printer's spool file was left when no lpr/lp took it ("" none).
  const std::string& kept_spool() const { return kept_spool_; }
  // True when a write to the file or spool failed since it was opened.
  bool write_failed() const { return write_failed_; }

  // One report line: n characters to printer or file (blank-padded), the
  // whole line on the screen; counts in line_count.
  void WriteLine(int n, std::string_view line);
  // The page-control record that starts a block on printer and file (an
  // empty line when page breaks are off); nothing on the screen.
  void PageStart();
  // See TableHeader below.
  int Header(int mode, char report_kind, char table_kind, bool& paging, int16_t& width);

  // ---- hooks ----------------------------------------------------------------
  // The element list of the pager's FK4 (opened preset with last_name);
  // without a hook the screen's own element list is shown.
  // Returns 0 with the name chosen, 1 to show the list again, 2 cancelled.
  using PickElement = std::function<int(char table_kind, Name9& name)>;
  void set_pick_element(PickElement f) { pick_element_ = std::move(f); }
  // A file the report must never be written to (the change log).
  void set_protected_path(std::string path) { protected_path_ = std::move(path); }
  // Program name of lpr/lp search (tests point it elsewhere); empty = PATH.
  void set_printer_commands(std::string lpr, std::string lp) {
    lpr_ = std::move(lpr);
    lp_ = std::move(lp);
  }
  // Folder of the printer's spool files (default: the working directory).
  void set_spool_dir(std::string dir) { spool_dir_ = std::move(dir); }

  const HeaderBlock& header() const { return header_; }

 private:
  void WriteRecord(std::string_view record);
  // The record buf[0..n) (with room for one more character) to printer or
  // file.
  void PutRecord(char* buf, std::size_t n);
  bool OpenSpool();
  // A record into the held lines (those before it written out when the
  // buffer is full); false when that write failed.
  bool Hold(const char* record, std::size_t n);
  // The held lines to the stream; false when the write failed.
  bool WriteHeld();
  void WriteScreenLine(std::string_view line);
  void ComposeHeader(char report_kind, char table_kind);
  void OutputHeaderLines(int from, int16_t& width);
  int Pager(int mode, char table_kind, bool& paging);
  int PagerPick(char table_kind);
  int ListElements(char table_kind, Name9& name);
  void NextScreenPage(int16_t& width);
  bool ProtectedTarget(const std::string& path) const;
  bool OpenStream(const std::string& path, FileMode mode, std::string& error);
  void HandSpoolToPrinter();
  void CommitReplacement();
  void CloseStream();

  Network& net_;
  ui::Screen* screen_;
  const int16_t screen_unit_ = kUnitScreen;
  int16_t wide_ = 0;
  char page_control_ = ' ';
  Name9 last_name_;
  bool print_switched_off_ = true;
  HeaderBlock header_;

  std::FILE* out_ = nullptr;
  bool line_flush_ = true;   // each line goes out when written
  std::unique_ptr<char[]> held_;  // the buffer of held lines
  std::size_t held_size_ = 0;     // bytes in it not yet written
  std::string target_;       // file the report ends up in
  std::string temp_;         // temporary file of a replacement not yet committed
  bool written_ = false;     // something went to the stream since the last hand-over
  bool framing_ = false;     // the lines now written frame the reports
  bool reported_ = false;    // a line other than framing went to the stream
  bool write_failed_ = false;
  std::string kept_spool_;
  std::string protected_path_;
  std::string lpr_ = "lpr", lp_ = "lp";
  std::string spool_dir_ = ".";
  PickElement pick_element_;
};

// The operations under the names the reports use.
inline void WriteReportLine(ReportChannel& ch, int n, std::string_view line) { ch.WriteLine(n, line); }
// Each line of a formatted block as one report line of its own length.
inline void WriteReportLines(ReportChannel& ch, const FormattedLines& f) {
  for (std::string_view line : f) ch.WriteLine(static_cast<int>(line.size()), line);
}
// mode >= 1 an element follows (page break allowed), 0 no break, < 0 end of
// table. Returns 0 go on, 1 the user named an element (restart and search
// for last_name), 2 the user ended the table with Esc.
inline int TableHeader(ReportChannel& ch, int mode, char report_kind, char table_kind, bool& paging,
                       int16_t& width) {
  return ch.Header(mode, report_kind, table_kind, paging, width);
}
inline void SetPageControl(ReportChannel& ch) { ch.SetPageControl(); }

}  // namespace sitcalc
