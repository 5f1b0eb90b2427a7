// Opening a data file for reading. Only a regular file qualifies: a folder
// fails part-way through the read, and a pipe or device could wait for
// input forever.
#pragma once

#include <fstream>
#include <string>

namespace velk {

/// Opens `path` into `in` when it names a readable regular file.
bool OpenInputFile(std::ifstream& in, const std::string& path);

}  // namespace velk
