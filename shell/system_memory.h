// The memory actually available to this process, for "Memory Resources".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

struct AvailableMemory {
  std::uint64_t bytes = 0;
  std::string source;  ///< which figure limited it, in words
};

/// MemAvailable of a /proc/meminfo text, in bytes.
std::optional<std::uint64_t> MemAvailableBytes(std::string_view meminfo);

/// The smaller of `memAvailable` and `addressLimit` (either may be missing),
/// with the words that say which one it is; nothing when both are missing.
std::optional<AvailableMemory> ChooseAvailableMemory(std::optional<std::uint64_t> memAvailable,
                                                     std::optional<std::uint64_t> addressLimit);

/// Reads /proc/meminfo and RLIMIT_AS of this process.
std::optional<AvailableMemory> MeasureAvailableMemory();

}  // namespace velk
