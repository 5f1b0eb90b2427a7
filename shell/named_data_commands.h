// The commands for data with names (the "Data" menu)
// and the texts the other commands show about it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/status.h"

namespace velk {

/// The box that tells how many rows a read left out for a missing value.
Message DroppedRowsMessage(std::size_t dropped, const std::string& path);

/// The columns to ignore as the `ignore` command and the setup file write them: "a,b".
std::string IgnoreText(const std::vector<std::string>& names);
/// Names from "a, b,,c": blanks around a name trimmed, empty names and repeats dropped.
std::vector<std::string> ParseIgnoreText(const std::string& text);

}  // namespace velk
