// What a random test runs: the training-part sizes and the runs of each.
#pragma once

#include <cstdint>

namespace velk {

/// Field names are the setup file's keys.
struct ExperimentSettings {
  int MAX_RUNS = 1;
  std::uint32_t PartitionStart = 10;
  std::uint32_t PartitionEnd = 90;
  std::uint32_t PartitionStep = 10;
};

}  // namespace velk
