// The independent trainings of an evaluation on one thread and on all: a
// stratified 10-fold cross-validation and a full random test (sizes 10 % to
// 90 % in steps of 10, 5 runs each) of a real data set, and the machine's
// ceiling: trainings of the data set on one thread, and as many on every
// thread at once. Every run takes its turn in each round, a round on each
// processor (bench/thread_scaling.h); the best seconds are printed with the
// speed-up beside the hardware threads (the target: at least 0.6 × the
// hardware threads). Then the disk's
// share: what putting as many files in place as a 10-fold cross-validation
// writes costs in the same folder, one after another and side by side, with
// nothing else to do.
//
//   evaluation_bench [DATASET_BASE]   (default: ../shared/data/breast_cancer)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "bench/bench_data.h"
#include "bench/thread_scaling.h"
#include "experiments/cross_validation.h"
#include "store/files_in_order.h"
#include "store/folder_syncs.h"
#include "experiments/random_testing.h"
#include "learn/parallel.h"
#include "learn/training.h"
#include "store/atomic_file.h"
#include "store/named_instances.h"
#include "store/workbench.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;

void Check(const velk::Status& status) {
  if (!status.ok()) {
    std::fprintf(stderr, "%s\n", status.message().text.c_str());
    std::exit(1);
  }
}

// Best of three runs of `run` with the training threads set to `threads`.
double Seconds(unsigned threads, const std::function<velk::Status(unsigned)>& run) {
  double best = 1e300;
  for (int k = 0; k < 3; ++k) {
    const auto start = std::chrono::steady_clock::now();
    Check(run(threads));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

// `run` with the training threads set to `threads` (0: all) as a turn; a
// failure ends the bench.
velk::bench::Turn On(unsigned threads, const std::function<velk::Status(unsigned)>& run) {
  return {[run, threads] {
            Check(run(threads));
            return true;
          },
          threads == 1};
}

void Report(const char* what, unsigned hardware, const velk::bench::Timing& one, const velk::bench::Timing& all,
            double speedUp, const char* note) {
  std::printf("%-40s 1 thread %8.4f s   %2u threads %8.4f s   speed-up %5.2f = %.2f x threads (%s)\n", what,
              one.best, hardware, all.best, speedUp, speedUp / hardware, note);
}

// The data set trained on one thread, its log kept in memory: the piece of
// work the machine's ceiling is measured with.
void TrainOnce(const velk::Workbench& loaded) {
  velk::Workbench wb;
  wb.settings = loaded.settings;
  wb.table = loaded.table;
  wb.training.threads = 1;
  std::ostringstream log;
  Check(velk::RunTraining(wb, log, "training log"));
}

// Best of three: `count` files of `bytes` bytes each replaced in `folder`
// (written once before, as a run over earlier results finds them) on
// `threads` threads, their folder synced once at the end on more than one.
double PutInPlace(const fs::path& folder, std::size_t count, std::size_t bytes, unsigned threads) {
  std::vector<velk::FileToWrite> files;
  const std::string content(bytes, 'x');
  for (std::size_t k = 0; k < count; ++k) {
    files.push_back({(folder / ("placed" + std::to_string(k) + ".out")).string(), "report",
                     [&content](std::ostream& out) {
                       out << content;
                       return velk::Status::Ok();
                     }});
  }
  if (!velk::WriteFilesInOrder(files, {}).ok()) std::exit(1);
  return Seconds(threads, [&](unsigned t) {
    const std::unique_ptr<velk::PutOffFolderSyncs> syncs = velk::FolderSyncsAtTheEnd(t);
    const velk::Status status = velk::WriteFilesInOrder(files, velk::FilesSideBySide(t), syncs.get());
    if (syncs) syncs->SyncAll();
    return status;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string source = argc > 1 ? argv[1] : std::string(VELK_SOURCE_DIR) + "/../shared/data/breast_cancer";
  fs::path folder;
  const std::optional<std::string> copied = velk::bench::CopyToScratch(source, "velk-evaluation-bench-", folder);
  if (!copied) return 1;
  const std::string name = fs::path(source).filename().string();
  const std::string data = *copied;
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());

  const auto crossValidation = [&](unsigned threads) {
    velk::Workbench wb;
    wb.training.threads = threads;
    velk::FoldChoice choice;
    choice.folds = 10;
    velk::CrossValidationFigures figures;
    return velk::CrossValidate(wb, data, (folder / "cv").string(), choice, figures);
  };
  const auto randomTest = [&](unsigned threads) {
    velk::Workbench wb;
    wb.training.threads = threads;
    wb.settings.PartitionStart = 10;
    wb.settings.PartitionEnd = 90;
    wb.settings.PartitionStep = 10;
    wb.settings.MAX_RUNS = 5;
    return velk::RandomTest(wb, data, (folder / "random").string());
  };
  velk::Workbench loaded;
  Check(velk::CreateDataSet(loaded, data));
  // Every run of a round in turn, the round once on each processor.
  std::vector<velk::bench::Turn> turns = {On(1, crossValidation), On(0, crossValidation), On(1, randomTest),
                                          On(0, randomTest)};
  for (velk::bench::Turn& turn : velk::bench::CeilingTurns(hardware, 10, [&](unsigned) { TrainOnce(loaded); })) {
    turns.push_back(std::move(turn));
  }
  bool ok = false;
  const std::vector<velk::bench::Timing> t = velk::bench::InTurns(kRounds, turns, ok);
  if (!ok) return 1;
  std::printf("%s, %u hardware threads; best of %d rounds, every run of a round in turn\n", name.c_str(), hardware,
              velk::bench::RoundCount(kRounds));
  Report("10-fold cross-validation", hardware, t[0], t[1], t[0].best / t[1].best, "target 0.60");
  Report("random test (10..90 %, 5 runs, 45 runs)", hardware, t[2], t[3], t[2].best / t[3].best, "target 0.60");
  Report("ceiling: trainings, 10 a thread", hardware, t[4], t[5], velk::bench::CeilingSpeedUp(hardware, t[4], t[5]),
         "the ceiling");
  std::printf("(the ceiling's one-thread runs, one on each processor: fastest %.4f s, slowest %.4f s)\n",
              t[4].best, t[4].worst);
  // A 10-fold run writes a training log and a report per fold and four
  // files of its own.
  constexpr std::size_t kFiles = 24;
  constexpr std::size_t kBytes = 4096;
  const double oneByOne = PutInPlace(folder, kFiles, kBytes, 1);
  const double sideBySide = PutInPlace(folder, kFiles, kBytes, hardware);
  std::printf("putting %zu files of %zu bytes in place: one after another %.4f s, side by side %.4f s\n", kFiles,
              kBytes, oneByOne, sideBySide);
  fs::remove_all(folder);
  return 0;
}
