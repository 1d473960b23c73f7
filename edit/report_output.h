#pragma once
// The "TZ" dialogue: where the reports go -- the screen, the printer or a
// file (its name proposed from the base-data file or the name typed last,
// and for a file that exists whether to replace it, append to it or name
// another) -- and, on printer and file, the width.

#include <string>

#include "model/network.h"
#include "report/channel.h"
#include "ui/screen.h"

namespace sitcalc::edit {

class ReportOutputDialog {
 public:
  // Asks on screen and switches channel to the device chosen; Esc in the
  // file name leaves the device as it was. net is the network whose reports
  // the channel carries (its base-data file and variant number).
  void Select(const Network& net, ReportChannel& channel, ui::Screen& screen);

 private:
  std::string ProposedFileName(const Network& net) const;
  bool AskFile(const Network& net, ui::Screen& screen, std::string& path, FileMode& mode);

  std::string last_entered_;  // the file name typed last, proposed next time
};

}  // namespace sitcalc::edit
