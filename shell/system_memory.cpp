// Available memory from the kernel's figure and the process's address-space limit.
#include "shell/system_memory.h"

#include <sys/resource.h>

#include <fstream>
#include <sstream>

namespace velk {

// Finds the memory this process can still use as the smaller of the kernel's MemAvailable and the
// RLIMIT_AS limit, along with words naming the source. MeasureAvailableMemory queries the system
// and passes the results to the other two functions, which work on their arguments alone. A figure
// that cannot be had travels as an empty optional.
std::optional<std::uint64_t> MemAvailableBytes(std::string_view meminfo) {
  std::istringstream in{std::string(meminfo)};
  std::string key;
  std::string unit;
  std::uint64_t value = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    if (!(fields >> key) || key != "MemAvailable:") continue;
    if (!(fields >> value)) return std::nullopt;
    fields >> unit;
    // A kB here is 1024 bytes, so "MemAvailable: 2048 kB" gives 2097152; a number without that
    // unit is taken as bytes.
    return unit == "kB" ? value * 1024 : value;
  }
  return std::nullopt;
}

std::optional<AvailableMemory> ChooseAvailableMemory(std::optional<std::uint64_t> memAvailable,
                                                     std::optional<std::uint64_t> addressLimit) {
  // The comparison is strict, so on a tie MemAvailable is the one named.
  if (addressLimit && (!memAvailable || *addressLimit < *memAvailable)) {
    return AvailableMemory{*addressLimit, "the address-space limit of the process (RLIMIT_AS)"};
  }
  if (memAvailable) return AvailableMemory{*memAvailable, "MemAvailable of /proc/meminfo"};
  return std::nullopt;
}

std::optional<AvailableMemory> MeasureAvailableMemory() {
  std::optional<std::uint64_t> memAvailable;
  if (std::ifstream in("/proc/meminfo"); in) {
    std::ostringstream text;
    text << in.rdbuf();
    memAvailable = MemAvailableBytes(text.str());
  }
  std::optional<std::uint64_t> addressLimit;
  rlimit limit{};
  // RLIM_INFINITY means no limit is set, so it must not be passed on as a figure.
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    addressLimit = static_cast<std::uint64_t>(limit.rlim_cur);
  }
  return ChooseAvailableMemory(memAvailable, addressLimit);
}

}  // namespace velk
