// Export against reading: a CSV file of numeric columns and a nominal class is
// read (create) and written back (export) under each input scaling, in one
// process, best of a few runs each; the export should take at most twice the
// read. The file written back must read as the same table.
//   export_bench [--rows 300000] [--inputs 10] [--runs 3]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/bench_text.h"
#include "store/named_instances.h"
#include "store/table_export.h"
#include "store/workbench.h"

namespace {

using velk::bench::LoadAverage;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The steady clock never goes back, so a change of the system time during a run can't distort the
// difference.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Decimals of three places over a wide range, as measurements hold them.
void WriteCsv(const std::string& path, std::size_t rows, int inputs) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  for (int a = 0; a < inputs; ++a) std::fprintf(f, "a%d,", a);
  std::fprintf(f, "class\n");
  // The fixed seed gives the same values for the same rows and inputs, so separate invocations
  // time the same data.
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> value(-50.0, 50.0);
  for (std::size_t r = 0; r < rows; ++r) {
    for (int a = 0; a < inputs; ++a) std::fprintf(f, "%.3f,", value(rng));
    // The row's last value comes after the final comma, under the "class" header; the remainder
    // gives c0, c1 or c2, and the letter keeps it from reading as a number.
    std::fprintf(f, "c%d\n", static_cast<int>(rng() % 3));
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t rows = 300000;
  int inputs = 10;
  int runs = 3;
  // Arguments are taken in pairs, so a last flag without a value is ignored and its default stays.
  for (int a = 1; a + 1 < argc; a += 2) {
    if (std::strcmp(argv[a], "--rows") == 0) rows = std::strtoull(argv[a + 1], nullptr, 10);
    if (std::strcmp(argv[a], "--inputs") == 0) inputs = std::atoi(argv[a + 1]);
    // At least one run, so the 1e30 starting values below are always replaced by a measured time.
    if (std::strcmp(argv[a], "--runs") == 0) runs = std::max(1, std::atoi(argv[a + 1]));
  }
  const fs::path dir = fs::temp_directory_path() / ("velk_export_bench_" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const std::string source = (dir / "rows.csv").string();
  WriteCsv(source, rows, inputs);
  std::printf("export bench: %zu rows x %d inputs and a nominal class, best of %d runs; load average %s\n", rows,
              inputs, runs, LoadAverage().c_str());
  std::printf("%-8s %10s %10s %8s %8s %s\n", "scale", "create s", "export s", "ratio", "target", "reads back");
  bool allSame = true;
  for (const velk::ScalingKind scale : {velk::ScalingKind::None, velk::ScalingKind::MinMax, velk::ScalingKind::ZScore}) {
    double create = 1e30;
    double exported = 1e30;
    bool same = true;
    for (int run = 0; run < runs; ++run) {
      // A new workbench for each run, so every create starts from the same empty state.
      velk::Workbench wb;
      wb.named.options.scale = scale;
      auto start = Clock::now();
      if (!velk::CreateNamedInstances(wb, source).ok()) return 1;
      create = std::min(create, Seconds(start));
      const std::string back = (dir / "back.csv").string();
      start = Clock::now();
      if (!velk::ExportTable(wb.table, &*wb.named.schema, back).ok()) return 1;
      exported = std::min(exported, Seconds(start));
      // One comparison per scaling is enough for the verdict; it comes after both times are taken
      // and adds to neither.
      if (run == 0) {
        velk::Workbench again;
        // Read back under the same scaling, since the loop below compares the table's values
        // exactly, without a tolerance.
        again.named.options.scale = scale;
        same = velk::CreateNamedInstances(again, back).ok() && again.table.NumInstances == wb.table.NumInstances;
        // Equal row counts are already established when this loop runs, and it stops at the first
        // row that differs.
        for (std::uint32_t k = 0; same && k < wb.table.NumInstances; ++k) {
          same = std::equal(wb.table.inputs(k), wb.table.inputs(k) + wb.table.NumInputs, again.table.inputs(k)) &&
                 std::equal(wb.table.outputs(k), wb.table.outputs(k) + wb.table.NumOutputs, again.table.outputs(k));
        }
      }
    }
    allSame = allSame && same;
    // The ratio divides the two best times, which may come from different runs: 0.200 s and 0.300
    // s print 1.50. The target is only printed; the exit code depends on the comparison.
    std::printf("%-8s %10.3f %10.3f %8.2f %8s %s\n", velk::ScalingWord(scale), create, exported, exported / create,
                "<= 2", same ? "yes" : "NO");
  }
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  fs::remove_all(dir);
  return allSame ? 0 : 1;
}
