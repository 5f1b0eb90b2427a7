// Training speed: the product against the literal training and against one
// bare single-threaded pairwise distance sweep, over the kinds of data of
// bench/distributions.h (fixed seed), on all threads and on 2, with the
// growth exponent of the product between its smallest and largest size.
// Checks that radii, flags and the log are identical wherever the literal
// training ran, and between the thread counts.
// The run's files go to a folder of its own, removed at the end (--keep
// FOLDER: there, kept).
//   training_bench [--data clusters,centres3,...] [--keep FOLDER]
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_text.h"
#include "bench/bench_data.h"
#include "bench/bench_folder.h"
#include "learn/distance.h"
#include "learn/parallel.h"
#include "learn/reference/literal_training.h"
#include "learn/training.h"
#include "store/instance_table.h"
#include "store/workbench.h"

namespace {

using velk::bench::Split;

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a run can not bend the figure.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The kind of data for the display test and the thread figures below.
void FillClusters(velk::Workbench& wb, std::uint32_t rows, velk::LearnMode mode) {
  velk::bench::FillClusters(wb, rows, 8, mode, 42);
  wb.DataSetName = "clusters";
}

// Each timed run gets a workbench filled afresh through here. Training changes the table, so a
// second run on the same one would not start from the same state, and the comparisons between runs
// rest on equal starting data.
void Fill(velk::Workbench& wb, const std::string& data, const std::string& lettersCsv, std::uint32_t rows,
          velk::LearnMode mode) {
  velk::bench::FillTable(wb, velk::bench::Distribution(data, rows, lettersCsv), mode);
  wb.DataSetName = data;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Times one distance call for each ordered pair, a row with itself included: 1000 rows make
// 1,000,000 calls, 50000 rows 2.5 billion. It runs on the calling thread alone and only reads the
// workbench, so it can go before the training on the same data.
double BareSweepSeconds(const velk::Workbench& wb) {
  const auto start = Clock::now();
  const velk::InstanceTable& t = wb.table;
  double sum = 0.0;
  for (std::uint32_t i = 0; i < t.NumInstances; ++i) {
    for (std::uint32_t j = 0; j < t.NumInstances; ++j) sum += velk::InputDistance(wb, t.inputs(i), t.inputs(j));
  }
  const double seconds = Seconds(start);
  if (sum == 42.0) std::printf(" ");  // keeps the sweep from being optimised away
  return seconds;
}

struct Run {
  double seconds;
  std::string log;
  velk::TrainingFigures figures;
};

// Trains `wb` in place and times only the training; the log is read back after the clock has
// stopped. Each call writes to the same product.log in `dir`, so the text is copied into the Run
// before the next call replaces it, and runs must not overlap.
Run Product(velk::Workbench& wb, const std::string& dir) {
  const auto start = Clock::now();
  velk::TrainingFigures figures;
  const velk::Status status = velk::TrainInstances(wb, dir + "/product", &figures);
  const double seconds = Seconds(start);
  if (!status.ok()) std::printf("training failed: %s\n", status.message().text.c_str());
  return Run{seconds, ReadText(dir + "/product.log"), figures};
}

// Compares the radii bit for bit, with no tolerance: a difference in the last place counts, and so
// does 0.0 against -0.0. The sizes are compared first because memcmp reads a's length from both
// arrays.
bool SameTables(const velk::InstanceTable& a, const velk::InstanceTable& b) {
  return a.radiusValues.size() == b.radiusValues.size() &&
         std::memcmp(a.radiusValues.data(), b.radiusValues.data(), a.radiusValues.size() * sizeof(double)) == 0 &&
         a.activeFlags == b.activeFlags && a.processedFlags == b.processedFlags;
}

// Counts display calls and draws nothing: the cost of DisplayInfo itself.
class CountingDisplay final : public velk::ProgressDisplay {
 public:
  void ShowTitle(std::string_view) override { ++calls; }
  void ShowCaption(velk::Bar, std::string_view) override { ++calls; }
  void ShowProgress(velk::Bar, velk::Colour, std::uint32_t, std::uint32_t) override { ++calls; }
  void ShowStatus(std::string_view) override { ++calls; }
  void ClearDisplay() override { ++calls; }
  void ShowText(int, int, int, velk::Colour, std::string_view) override { ++calls; }
  void SetDisplayColour(velk::Colour) override { ++calls; }
  // One sum over all kinds of call; main prints it after the run with DisplayInfo.
  long calls = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> kinds = velk::bench::DistributionNames();
  std::string keep;
  // Stops one short of the end so that argv[a + 1] is there to read; an option given last, without
  // its value, is passed over.
  for (int a = 1; a + 1 < argc; ++a) {
    if (std::strcmp(argv[a], "--data") == 0) kinds = Split(argv[a + 1]);
    if (std::strcmp(argv[a], "--keep") == 0) keep = argv[a + 1];
  }
  // Has to live until main returns: each run writes its log below this folder.
  const velk::bench::BenchFolder folder("velk_training_bench", keep);
  const std::string dir = folder.path().string();
  // An empty path means that the letters data could not be made; the loop below then skips that
  // kind.
  const std::string lettersCsv = velk::bench::LettersCsv(dir, VELK_SOURCE_DIR);
  const unsigned cores = std::thread::hardware_concurrency();
  std::printf("training bench: the distributions of bench/distributions.h, seed 42, %u hardware threads\n\n", cores);
  std::printf("%-10s %-7s %7s %10s %10s %9s %10s %7s %10s %s\n", "data", "mode", "rows", "literal s", "product s",
              "ratio", "sweep s", "/sweep", "2 thr s", "identical");

  // Gathers each comparison made below and decides the exit code. A kind of data that is skipped
  // leaves it as it is.
  bool allIdentical = true;
  struct Size {
    std::uint32_t rows;
    bool literal;
  };
  // Keep the sizes ascending: the growth figure takes the first run as the smallest and the last
  // as the largest, and names them as sizes[0] and sizes[2]. Adding or removing a size means
  // changing those indexes too.
  const Size sizes[] = {{1000, true}, {5000, true}, {50000, false}};
  for (const std::string& data : kinds) {
    if (data == "letters" && lettersCsv.empty()) {
      std::printf("letters: Rscript could not write the data (scripts/setup.sh --bench)\n");
      continue;
    }
    for (const velk::LearnMode mode : {velk::LearnMode::Velk1, velk::LearnMode::Velk2}) {
      const char* modeName = mode == velk::LearnMode::Velk1 ? "VELK-1" : "VELK-2";
      double smallest = -1.0;
      double largest = -1.0;
      for (const Size& size : sizes) {
        velk::Workbench product;
        Fill(product, data, lettersCsv, size.rows, mode);
        // Measured before the training, on the table as it was filled, and on the same data that
        // the product then trains.
        const double sweep = BareSweepSeconds(product);
        const Run run = Product(product, dir);
        velk::Workbench two;
        Fill(two, data, lettersCsv, size.rows, mode);
        // The first run leaves the thread setting at its default; only this one fixes it, so a
        // difference between the two tables or logs comes from the thread count.
        two.training.threads = 2;
        const Run onTwo = Product(two, dir);
        bool same = SameTables(two.table, product.table) && onTwo.log == run.log;
        // The -1 marks that no size has run yet, so only the first size sets `smallest`, while
        // `largest` is overwritten each time and ends with the last.
        if (smallest < 0) smallest = run.seconds;
        largest = run.seconds;
        if (size.literal) {
          velk::Workbench literal;
          Fill(literal, data, lettersCsv, size.rows, mode);
          const auto start = Clock::now();
          velk::TrainingFigures literalFigures;
          const std::string log = velk::reference::LiteralTrainingLog(literal, &literalFigures);
          const double seconds = Seconds(start);
          // The literal training is held against the run on the default threads; the run on 2 was
          // compared with that one above, so a yes covers all three.
          same = same && SameTables(literal.table, product.table) && log == run.log &&
                 literalFigures.NumRemoved == run.figures.NumRemoved;
          std::printf("%-10s %-7s %7u %10.3f %10.4f %9.1f %10.3f %7.2f %10.4f %s\n", data.c_str(), modeName, size.rows,
                      seconds, run.seconds, seconds / run.seconds, sweep, run.seconds / sweep, onTwo.seconds,
                      same ? "yes" : "NO");
        } else {
          // Without a literal run, "identical" speaks only for the two thread counts. The
          // placeholders keep the columns in line with the rows above.
          std::printf("%-10s %-7s %7u %10s %10.4f %9s %10.3f %7.2f %10.4f %s (removed %u)\n", data.c_str(), modeName,
                      size.rows, "skipped", run.seconds, "-", sweep, run.seconds / sweep, onTwo.seconds,
                      same ? "yes" : "NO", run.figures.NumRemoved);
        }
        allIdentical = allIdentical && same;
        std::fflush(stdout);
      }
      // The exponent is the logarithm of the time ratio over that of the row ratio. From 1000 to
      // 50000 rows the ratio is 50, so a time 2500 times as long gives log 2500 / log 50 = 2.00,
      // and one 50 times as long gives 1.00.
      std::printf("%-10s %-7s growth of the product from %u to %u rows: N^%.2f\n", data.c_str(), modeName,
                  sizes[0].rows, sizes[2].rows,
                  std::log(largest / smallest) / std::log(static_cast<double>(sizes[2].rows) / sizes[0].rows));
    }
  }
  std::printf("\nliteral training skipped at 50000 rows: its passes rescan every candidate (order N^3).\n");

  // Threads at 50000 rows, VELK-1.
  {
    velk::Workbench one;
    FillClusters(one, 50000, velk::LearnMode::Velk1);
    const double sweep = BareSweepSeconds(one);
    // Set after the sweep, which has one thread in any case, and before the training, which reads
    // it.
    one.training.threads = 1;
    const Run single = Product(one, dir);
    velk::Workbench all;
    FillClusters(all, 50000, velk::LearnMode::Velk1);
    const Run many = Product(all, dir);
    const bool same = SameTables(one.table, all.table) && single.log == many.log;
    allIdentical = allIdentical && same;
    // The target is 0.6 of the thread count, so 8 threads should reach 4.8. It is printed for the
    // reader only: missing it does not change the exit code.
    std::printf("\n50000 x 8 VELK-1: bare sweep %.3f s; 1 thread %.3f s (%.2f x sweep); %u threads %.3f s; speedup %.2f "
                "(target %.1f); identical %s\n",
                sweep, single.seconds, single.seconds / sweep, velk::TrainingThreads(all.training),
                many.seconds, single.seconds / many.seconds, 0.6 * velk::TrainingThreads(all.training), same ? "yes" : "NO");

    velk::Workbench shown;
    FillClusters(shown, 50000, velk::LearnMode::Velk1);
    CountingDisplay display;
    shown.SetDisplay(&display);
    // Apart from the display, this run has the data and threads of `many`, so the percentage below
    // is the cost of showing progress: 2.1 s against 2.0 s prints +5.0%.
    shown.settings.DisplayInfo = 1;
    const Run withDisplay = Product(shown, dir);
    std::printf("50000 x 8 VELK-1 with DisplayInfo: %.3f s (%+.1f%%), %ld display calls\n", withDisplay.seconds,
                100.0 * (withDisplay.seconds / many.seconds - 1.0), display.calls);
  }

  // Other work on the machine takes cores from the threaded runs.
  std::ifstream loadavg("/proc/loadavg");
  std::string load;
  // Where the system has no such file, getline fails and the line is left out.
  if (std::getline(loadavg, load)) std::printf("load average at the end (1, 5, 15 min, ...): %s\n", load.c_str());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, so dividing by 1024 makes MiB. It is the peak of the whole
  // process, with the literal runs and the workbenches that are alive together, not that of one
  // training.
  std::printf("peak memory (ru_maxrss): %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::printf("all checked results identical: %s\n", allIdentical ? "yes" : "NO");
  // Only a mismatch gives 1; the times have no say in it.
  return allIdentical ? 0 : 1;
}
