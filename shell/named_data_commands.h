// The commands for data with names (the "Data" menu)
// and the texts the other commands show about it.
#pragma once

#include <cstddef>
#include <string>

#include "store/status.h"

namespace velk {

/// The box that tells how many rows a read left out for a missing value.
Message DroppedRowsMessage(std::size_t dropped, const std::string& path);

}  // namespace velk
