// What the session shows while it works and after: the progress bars and the
// files it opens. They never change what an operation computes or writes.
#pragma once

namespace velk {

/// Field names are the setup file's keys.
struct DisplaySwitches {
  int DisplayInfo = 0;  ///< draw the progress bars
  int ShowFiles = 1;    ///< open a written report or log after the command
};

}  // namespace velk
