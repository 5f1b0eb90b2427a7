// Small text helpers the benches share: comma lists on their command lines
// and the load average they print beside their figures.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velk::bench {

/// "a,b,c" as {"a", "b", "c"}.
inline std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(part);
  return parts;
}

/// The machine's load average as /proc/loadavg gives it (empty elsewhere).
inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string load;
  std::getline(in, load);
  return load;
}

}  // namespace velk::bench
