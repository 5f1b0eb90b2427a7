// Whether the table holds rows imported from rules, and where they begin.
#pragma once

#include <cstdint>

namespace velk {

/// Field names are the setup file's keys.
struct ImportState {
  int RulesImported = 0;
  /// The rows before the first imported one; their radii are computed, the
  /// imported rows keep theirs on the features the training does not fix.
  std::uint32_t InstancesBeforeImport = 0;
};

}  // namespace velk
