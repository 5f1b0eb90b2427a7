// Where the spatial index beats the sweeps: the same Gaussian clusters with
// 2 to 64 inputs and 2,500 to 40,000 rows, trained with the index forced on
// and with it off (VELK-1: the sweeps and the bit matrix; VELK-2: the boxes
// from sorted columns either way, the coverage without the range queries),
// on every hardware thread; the best of three runs each, the two logs and
// models compared byte for byte. Prints sweeps / index time beside what the
// rule of TrainingTuning picks, so that the rule can be checked on the
// machine.
//   index_rule_bench [--quick]   (--quick: up to 10,000 rows)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "learn/indexed_radii.h"
#include "learn/index/index_limits.h"
#include "learn/parallel.h"
#include "learn/training.h"
#include "store/model_file.h"
#include "store/workbench.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The best of three trainings of `rows` rows of `inputs` inputs in `mode`,
// the index forced on or off; the last run's log and model stay as
// dir/tag.log and dir/tag.sav. Negative: failed.
double Train(velk::LearnMode mode, std::uint32_t rows, std::uint32_t inputs, bool index, const fs::path& dir,
             const std::string& tag) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    velk::Workbench wb;
    velk::bench::FillClusters(wb, rows, inputs, mode, 42);
    velk::TrainingTuning& tuning = wb.training.tuning;
    tuning.indexMaxInputs = index ? velk::kKdTreeMaxInputs : 0;
    tuning.indexBaseRows = 0;
    tuning.indexRowsPerInput = 0;
    tuning.cityBlockRowsPerInput = 0;
    const std::string base = (dir / tag).string();
    const auto start = Clock::now();
    if (!velk::TrainInstances(wb, base).ok() || !velk::SaveAbstractedInstances(wb, base).ok()) return -1.0;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Whether the default rule takes the index for the coverage (and, VELK-1,
// the radii).
bool RulePicksIndex(velk::LearnMode mode, std::uint32_t rows, std::uint32_t inputs) {
  const velk::TrainingTuning rule;
  if (mode == velk::LearnMode::Velk1) return velk::ScalarIndexWins(rule, rows, inputs, velk::KernelsFor(velk::Metric::CityBlock));
  return rule.indexes && inputs <= rule.indexMaxInputs;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const fs::path dir = fs::temp_directory_path() / ("velk_index_rule_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const velk::TrainingTuning rule;
  std::printf("index rule bench: Gaussian clusters, 3 classes, seed 42; %u threads\n",
              velk::TrainingThreads(velk::TrainingOptions{}));
  std::printf("rule: the index for at most %u inputs; VELK-1 (Hamming measure) from %zu + %zu x inputs rows\n\n",
              rule.indexMaxInputs, rule.indexBaseRows, rule.cityBlockRowsPerInput);
  std::printf("%-7s %6s %8s %11s %11s %7s %11s %s\n", "mode", "inputs", "rows", "without s", "index s", "ratio",
              "rule picks", "files identical");
  bool allIdentical = true;
  std::vector<std::uint32_t> sizes = {2500, 5000, 10000};
  if (!quick) sizes.insert(sizes.end(), {20000, 40000});
  struct Series {
    velk::LearnMode mode;
    std::vector<std::uint32_t> inputs;
  };
  const Series series[] = {{velk::LearnMode::Velk1, {2, 4, 6, 8, 10, 12, 16, 24, 32, 48, 64}},
                           {velk::LearnMode::Velk2, {2, 4, 8, 16, 32, 64}}};
  for (const Series& s : series) {
    for (const std::uint32_t inputs : s.inputs) {
      for (const std::uint32_t rows : sizes) {
        const double without = Train(s.mode, rows, inputs, false, dir, "without");
        const double index = Train(s.mode, rows, inputs, true, dir, "index");
        const bool same = without >= 0 && index >= 0 &&
                          ReadText(dir / "without.log") == ReadText(dir / "index.log") &&
                          ReadText(dir / "without.sav") == ReadText(dir / "index.sav");
        allIdentical = allIdentical && same;
        std::printf("%-7s %6u %8u %11.4f %11.4f %7.2f %11s %s\n", s.mode == velk::LearnMode::Velk1 ? "VELK-1" : "VELK-2",
                    inputs, rows, without, index, without / index, RulePicksIndex(s.mode, rows, inputs) ? "index" : "without",
                    same ? "yes" : "NO");
      }
    }
  }
  std::printf("\nratio: time without the index / with it (above 1 the index is faster)\n");
  std::printf("all compared files identical: %s\n", allIdentical ? "yes" : "NO");
  fs::remove_all(dir);
  return allIdentical ? 0 : 1;
}
