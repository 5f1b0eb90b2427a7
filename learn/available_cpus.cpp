// The affinity mask from sched_getaffinity and the quota from the cgroup files
// of the process's groups and their ancestors (v2 cpu.max, v1 cfs quota).
#include "learn/available_cpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <thread>

namespace velk {

namespace {

// An empty result means the mask could not be read, for instance when it does not fit `cpu_set_t`;
// AvailableCpus then leaves this limit out.
std::optional<unsigned> AffinityCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return std::nullopt;
  const int count = CPU_COUNT(&set);
  if (count <= 0) return std::nullopt;
  return static_cast<unsigned>(count);
}

// The smallest quota in `file` under each folder from `path` up to `root`.
template <class Read>
std::optional<unsigned> FewestOnPath(const std::string& root, std::string path, const Read& read) {
  std::optional<unsigned> fewest;
  for (;;) {
    // The root group adds nothing to `root`, which avoids a double slash: "/a/b" reads root/a/b,
    // then root/a, then root.
    if (const std::optional<unsigned> cpus = read(root + (path == "/" ? std::string() : path))) {
      // A group is also held to its ancestors' quotas, so the tightest level counts.
      fewest = fewest ? std::min(*fewest, *cpus) : *cpus;
    }
    // Tested after the read, so that the top folder is read too.
    if (path == "/" || path.empty()) return fewest;
    const std::size_t slash = path.rfind('/');
    // A path without a slash also becomes "/", so the loop ends for any text.
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
}

// A file that can not be opened gives an empty string, which CpusOfQuota turns into "no quota".
std::string FirstLine(const std::string& file) {
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  return text;
}

// The quota of the process's control groups: cgroup v2's cpu.max, or v1's
// cfs quota and period of the cpu controller.
std::optional<unsigned> QuotaCpus() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  std::optional<unsigned> fewest;
  auto keep = [&](std::optional<unsigned> cpus) {
    if (cpus) fewest = fewest ? std::min(*fewest, *cpus) : *cpus;
  };
  while (std::getline(groups, line)) {
    // Lines read id:controllers:path. Only the first two colons split, so the path may hold more.
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    // The v2 entry names no controllers.
    if (controllers.empty()) {
      keep(FewestOnPath("/sys/fs/cgroup", path, [](const std::string& dir) { return CpusOfQuota(FirstLine(dir + "/cpu.max")); }));
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      // The added commas match "cpu" as a whole name: "cpu,cpuacct" matches, "cpuset" does not.
      keep(FewestOnPath("/sys/fs/cgroup/cpu", path, [](const std::string& dir) {
        // Joined in cpu.max's order, quota then period. The -1 of an unlimited v1 group fails the
        // unsigned parse and so sets no limit.
        return CpusOfQuota(FirstLine(dir + "/cpu.cfs_quota_us") + " " + FirstLine(dir + "/cpu.cfs_period_us"));
      }));
    }
  }
  return fewest;
}

}  // namespace

// Takes "QUOTA PERIOD"; "max 100000" gives no value, as "max" is not a number.
std::optional<unsigned> CpusOfQuota(std::string_view cpuMax) {
  const std::size_t space = cpuMax.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view quotaText = cpuMax.substr(0, space);
  std::string_view periodText = cpuMax.substr(space + 1);
  while (!periodText.empty() && (periodText.back() == '\n' || periodText.back() == ' ')) periodText.remove_suffix(1);
  unsigned long long quota = 0;
  unsigned long long period = 0;
  auto parse = [](std::string_view text, unsigned long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
  };
  if (!parse(quotaText, quota) || !parse(periodText, period) || period == 0 || quota == 0) return std::nullopt;
  // Rounds up, so part of a CPU counts as one: 150000 over 100000 gives 249999 / 100000 = 2.
  const unsigned long long cpus = (quota + period - 1) / period;
  // Capped before the cast, so a huge quota can not wrap to a small count.
  return static_cast<unsigned>(std::min<unsigned long long>(cpus, 1u << 20));
}

unsigned AvailableCpus() {
  // hardware_concurrency may return 0 when the count is unknown.
  unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
  if (const std::optional<unsigned> affinity = AffinityCpus()) cpus = std::min(cpus, *affinity);
  if (const std::optional<unsigned> quota = QuotaCpus()) cpus = std::min(cpus, *quota);
  return std::max(1u, cpus);
}

}  // namespace velk
