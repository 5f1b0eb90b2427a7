// One full random test as the Batch > "Random Testing" command runs it: sizes
// 10 % to 90 % in steps of 10, 5 runs each, on a real data set; prints the
// seconds it takes. The data set is copied to a temporary folder, since every
// run writes its training log beside it.
//
//   random_test_bench [DATASET_BASE]   (default: ../shared/data/breast_cancer)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_data.h"
#include "experiments/random_testing.h"
#include "store/workbench.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string source =
      argc > 1 ? argv[1] : std::string(VELK_SOURCE_DIR) + "/../shared/data/breast_cancer";
  fs::path folder;
  const std::optional<std::string> data = velk::bench::CopyToScratch(source, "velk-random-test-bench-", folder);
  if (!data) return 1;
  const std::string name = fs::path(source).filename().string();

  velk::Workbench wb;
  wb.settings.PartitionStart = 10;
  wb.settings.PartitionEnd = 90;
  wb.settings.PartitionStep = 10;
  wb.settings.MAX_RUNS = 5;
  const auto start = std::chrono::steady_clock::now();
  const velk::Status status = velk::RandomTest(wb, *data, (folder / "result").string());
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!status.ok()) {
    std::fprintf(stderr, "%s\n", status.message().text.c_str());
    fs::remove_all(folder);
    return 1;
  }
  std::printf("random test of %s (sizes 10..90 %%, 5 runs each, 45 runs): %.3f s, %.4f s per run\n",
              name.c_str(), elapsed.count(), elapsed.count() / 45.0);
  fs::remove_all(folder);
  return 0;
}
