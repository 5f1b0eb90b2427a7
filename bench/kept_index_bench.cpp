// The test run over kept rows by the scan alone and by the scan that turns
// to the k-d tree where it wins, side by side: 2,000 examples of the bench
// clusters over 50,000 rows with their trained radii (VELK-1) or boxes
// (VELK-2), scaled down, or 0; one thread and all; best of ten runs each;
// the reports compared byte for byte.
//   kept_index_bench
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_data.h"
#include "learn/accuracy_check.h"
#include "learn/neighbourhood_radii.h"
#include "learn/parallel.h"
#include "store/workbench.h"

namespace {

constexpr std::uint32_t kRows = 50000;
constexpr std::uint32_t kExamples = 2000;
constexpr int kRuns = 10;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Best of kRuns test runs, in seconds; the report left at dir/tag.out.
double BestTest(velk::Workbench& wb, const std::string& dir, const std::string& tag) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    velk::TestFigures tested;
    if (!velk::TestInstances(wb, dir + "/test", dir + "/" + tag, tested).ok()) return -1;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kept_index_bench" + std::to_string(getpid()));
  fs::create_directories(dir);
  const unsigned threads = velk::TrainingThreads(velk::TrainingOptions{});
  std::printf("kept index bench: %u examples over %u rows of the clusters, 8 inputs, Hamming; best of %d runs; 1 / %u threads\n\n",
              kExamples, kRows, kRuns, threads);
  std::printf("%-26s %12s %12s %12s %12s %8s %8s %s\n", "mode, radii", "scan 1 s", "tree 1 s", "scan all s", "tree all s",
              "1 thr", "all", "reports");
  bool same = true;
  for (const velk::LearnMode mode : {velk::LearnMode::Velk1, velk::LearnMode::Velk2}) {
    velk::Workbench test;
    velk::bench::FillClusters(test, kExamples, 8, mode, 4242);
    {
      std::ofstream tes(dir / "test.tes");
      tes << "TestPatterns " << kExamples << "\n";
      tes.precision(9);
      for (std::uint32_t k = 0; k < kExamples; ++k) {
        for (std::uint32_t f = 0; f < 8; ++f) tes << test.table.inputs(k)[f] << ' ';
        tes << test.table.outputs(k)[0] << "\n";
      }
    }
    for (const double scale : {1.0, 0.3, 0.0}) {
      velk::Workbench wb;
      velk::bench::FillClusters(wb, kRows, 8, mode, 42);
      if (mode == velk::LearnMode::Velk1) {
        velk::ComputeScalarRadii(wb);
      } else {
        velk::ComputeFeatureRadii(wb);
      }
      for (double& r : wb.table.radiusValues) r *= scale;
      double seconds[4];
      int at = 0;
      for (const unsigned t : {1u, threads}) {
        for (const bool tree : {false, true}) {
          wb.training.threads = t;
          wb.training.tuning.indexes = tree;
          seconds[at++] = BestTest(wb, dir.string(), tree ? "tree" : "scan");
        }
        same = same && ReadAll((dir / "scan.out").string()) == ReadAll((dir / "tree.out").string());
      }
      const std::string name = std::string(mode == velk::LearnMode::Velk1 ? "VELK-1" : "VELK-2") +
                               (scale == 1.0 ? ", trained" : scale == 0.0 ? ", 0" : ", trained x 0.3");
      std::printf("%-26s %12.4f %12.4f %12.4f %12.4f %8.2f %8.2f %s\n", name.c_str(), seconds[0], seconds[1], seconds[2],
                  seconds[3], seconds[0] / seconds[1], seconds[2] / seconds[3], same ? "identical" : "DIFFER");
    }
  }
  std::printf("\nratios: scan / tree (above 1 the tree is faster)\n");
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return same ? 0 : 1;
}
