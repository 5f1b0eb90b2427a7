// Opening a data file for reading. Only a regular file qualifies: a folder
// fails part-way through the read, and a pipe or device could wait for
// input forever.
#pragma once

#include <fstream>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "store/status.h"

namespace velk {

/// Opens `path` into `in` when it names a readable regular file.
bool OpenInputFile(std::ifstream& in, const std::string& path);

/// "Can not read the WHAT "PATH".".
Status CannotRead(std::string_view what, const std::string& path);

/// Runs `read`; true when the system refused a read part-way (the file
/// buffer threw), which ends it.
bool ReadWasRefused(const std::function<void()>& read);

/// Runs `read`; when the system refuses a read part-way, the result is
/// CannotRead(what, path) instead.
Status ReadOrCannotRead(std::string_view what, const std::string& path, const std::function<Status()>& read);

/// Opens `path` (OpenInputFile), refusing with "Can not open the WHAT
/// "PATH".", and reads it through `read` as ReadOrCannotRead does.
Status ReadInputFile(const std::string& path, std::string_view what, const std::function<Status(std::istream&)>& read);

}  // namespace velk
