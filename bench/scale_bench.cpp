// Scaling of training and classification. Training runs over the kinds of
// data of bench/distributions.h (clusters, classes at random centres with 3
// and 10 classes, values rounded to 2 decimals, 32 and 64 inputs, the letters
// replicated with jitter): at 100,000 rows the spatial index, sorted columns
// and sparse cover lists against the sweeps and the bit matrix (the files
// compared byte for byte), on all threads and on 2; at 1,000,000 rows
// generated on the fly, on all threads and on 2, with the growth exponent
// from 100,000. Classification (on the clusters): one thread and all, and
// scikit-learn's brute-force 1-NN side by side. Every measurement runs in a
// child process of its own, so each peak memory figure is that run's alone.
// The test and train + test run kRuns times in their child, as scikit-learn's
// do in theirs: the first run (a fresh session's) and the best are printed.
// The test's one-thread and all-thread runs take turns in one child, beside
// the machine's ceiling for the same work (bench/thread_scaling.h).
//   scale_bench [--without-million] [--data clusters,centres3,...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "bench/bench_data.h"
#include "bench/thread_scaling.h"
#include "learn/classification.h"
#include "learn/accuracy_check.h"
#include "learn/available_cpus.h"
#include "learn/neighbourhood_radii.h"
#include "learn/parallel.h"
#include "learn/training.h"
#include "store/instance_table.h"
#include "store/model_file.h"
#include "store/workbench.h"

namespace {

using velk::bench::Split;
using velk::bench::LoadAverage;

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kInputs = 8;
constexpr std::uint32_t kExamples = 2000;
constexpr int kRuns = 5;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void FillClusters(velk::Workbench& wb, std::uint32_t rows, velk::LearnMode mode, std::uint64_t seed = 42) {
  velk::bench::FillClusters(wb, rows, kInputs, mode, seed);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Seconds of the first of a child's runs and of its best (the same for one
// run); negative: failed.
struct Runs {
  double first = -1.0;
  double best = -1.0;
  void Add(double seconds) {
    if (first < 0) first = seconds;
    if (best < 0 || seconds < best) best = seconds;
  }
};

// What a child measured: seconds (first run and best) and its peak resident
// memory.
struct Measured {
  bool ok = false;
  double first = 0.0;
  double seconds = 0.0;  // the best
  double peakMiB = 0.0;
};

// Runs job() in a child process; the child sends back what job returns (a
// plain value) and the parent gets it with the child's peak resident memory.
// False when the child failed.
template <class Value, class Job>
bool FromChild(const Job& job, Value& value, double& peakMiB) {
  int channel[2];
  if (pipe(channel) != 0) return false;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(channel[0]);
    const Value result = job();
    [[maybe_unused]] const ssize_t written = write(channel[1], &result, sizeof result);
    _exit(0);
  }
  close(channel[1]);
  const bool got = read(channel[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value);
  close(channel[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs job() in a child process; job returns its Runs.
template <class Job>
Measured InChild(const Job& job) {
  Measured m;
  Runs runs;
  const bool got = FromChild(job, runs, m.peakMiB);
  m.ok = got && runs.first >= 0 && runs.best >= 0;
  m.first = runs.first;
  m.seconds = runs.best;
  return m;
}

// Trains `rows` rows of distribution `data` in `mode` (indexes on or off) on
// `threads` (0: all) and saves the log and the model as dir/tag.log and
// dir/tag.sav; `times` times, each in a child of its own (so each peak is one
// training's, the generated table included): the first run, the best and the
// highest peak.
Measured Train(const std::string& data, const std::string& lettersCsv, std::uint32_t rows, velk::LearnMode mode,
               bool indexes, unsigned threads, const std::string& dir, const std::string& tag, int times = 1) {
  Measured all;
  for (int run = 0; run < times; ++run) {
    const Measured m = InChild([&] {
      velk::Workbench wb;
      velk::bench::FillTable(wb, velk::bench::Distribution(data, rows, lettersCsv), mode);
      wb.training.tuning.indexes = indexes;
      wb.training.threads = threads;
      const auto start = Clock::now();
      const velk::Status status = velk::TrainInstances(wb, dir + "/" + tag);
      Runs runs;
      runs.Add(Seconds(start));
      if (!status.ok() || !velk::SaveAbstractedInstances(wb, dir + "/" + tag).ok()) return Runs{};
      return runs;
    });
    if (!m.ok) return m;
    if (run == 0) all = m;
    all.seconds = std::min(all.seconds, m.seconds);
    all.peakMiB = std::max(all.peakMiB, m.peakMiB);
  }
  return all;
}

// Train, then test `kExamples` examples from dir/test.tes on `threads`;
// kRuns runs, each on the rows as generated.
Measured TrainAndTest(std::uint32_t rows, const std::string& dir, unsigned threads) {
  return InChild([&] {
    Runs runs;
    for (int run = 0; run < kRuns; ++run) {
      velk::Workbench wb;
      FillClusters(wb, rows, velk::LearnMode::Velk1);
      wb.training.threads = threads;
      const auto start = Clock::now();
      if (!velk::TrainInstances(wb, dir + "/tt").ok()) return Runs{};
      velk::TestFigures tested;
      if (!velk::TestInstances(wb, dir + "/test", dir + "/tt", tested).ok()) return Runs{};
      runs.Add(Seconds(start));
    }
    return runs;
  });
}

// The test alone over `rows` kept rows (VELK-1 radii, nothing removed), on
// one thread and on `threads`, taking turns (bench/thread_scaling.h) with
// the machine's ceiling for the same work (the examples classified without
// the report), at least kRuns rounds, each test replacing the report of the
// one before. All in one child.
struct ClassificationRuns {
  Runs one;
  Runs all;
  double ceiling = 0.0;  // the speed-up
  double ceilingAlone = 0.0;
  double ceilingTogether = 0.0;
};
ClassificationRuns TestKept(std::uint32_t rows, const std::string& dir, unsigned threads) {
  ClassificationRuns runs;
  double peakMiB = 0.0;
  const bool ok = FromChild(
      [&] {
        velk::Workbench wb;
        FillClusters(wb, rows, velk::LearnMode::Velk1);
        velk::ComputeScalarRadii(wb);
        ClassificationRuns measured;
        const auto test = [&](unsigned t, Runs& into) {
          return velk::bench::Turn{[&wb, &dir, &into, t] {
                                     wb.training.threads = t;
                                     const auto start = Clock::now();
                                     velk::TestFigures tested;
                                     const bool passed =
                                         velk::TestInstances(wb, dir + "/test", dir + "/kept" + std::to_string(t), tested)
                                             .ok();
                                     into.Add(Seconds(start));
                                     return passed;
                                   },
                                   t == 1};
        };
        velk::Workbench examples;
        FillClusters(examples, kExamples, velk::LearnMode::Velk1, 4242);
        std::atomic<std::uint32_t> next{0};
        std::atomic<std::uint64_t> classified{0};  // keeps the classifications from being left out
        std::vector<velk::bench::Turn> turns = {test(1, measured.one), test(threads, measured.all)};
        for (velk::bench::Turn& turn : velk::bench::CeilingTurns(threads, 10, [&](unsigned) {
               // A tenth of the examples a unit, each unit the next tenth.
               constexpr std::uint32_t kTenth = kExamples / 10;
               const std::uint32_t first = next.fetch_add(1) % 10 * kTenth;
               std::uint64_t found = 0;
               for (std::uint32_t e = first; e < first + kTenth; ++e) {
                 found += velk::ClassifyExample(wb, examples.table.inputs(e)).has_value() ? 1 : 0;
               }
               classified.fetch_add(found, std::memory_order_relaxed);
             })) {
          turns.push_back(std::move(turn));
        }
        bool passed = false;
        const std::vector<velk::bench::Timing> timings = velk::bench::InTurns(kRuns, turns, passed);
        if (!passed) return ClassificationRuns{};
        measured.ceiling = velk::bench::CeilingSpeedUp(threads, timings[2], timings[3]);
        measured.ceilingAlone = timings[2].best;
        measured.ceilingTogether = timings[3].best;
        return measured;
      },
      runs, peakMiB);
  return ok ? runs : ClassificationRuns{};
}

void WriteTestFiles(const std::string& dir, std::uint32_t trainRows) {
  velk::Workbench test;
  FillClusters(test, kExamples, velk::LearnMode::Velk1, 4242);
  std::ofstream tes(dir + "/test.tes");
  std::ofstream csv(dir + "/test.csv");
  tes << "TestPatterns " << kExamples << "\n";
  for (std::uint32_t k = 0; k < kExamples; ++k) {
    for (std::uint32_t f = 0; f < kInputs; ++f) {
      tes << test.table.inputs(k)[f] << ' ';
      csv << test.table.inputs(k)[f] << ',';
    }
    tes << test.table.outputs(k)[0] << "\n";
    csv << test.table.outputs(k)[0] << "\n";
  }
  for (const std::uint32_t rows : {trainRows, trainRows / 2}) {
    velk::Workbench train;
    FillClusters(train, rows, velk::LearnMode::Velk1);
    std::ofstream out(dir + "/train" + std::to_string(rows) + ".csv");
    for (std::uint32_t k = 0; k < rows; ++k) {
      for (std::uint32_t f = 0; f < kInputs; ++f) out << train.table.inputs(k)[f] << ',';
      out << train.table.outputs(k)[0] << "\n";
    }
  }
}

// scikit-learn's figures: fit+predict and predict seconds, of its first run
// and its best; negative when it could not run (python3-sklearn missing:
// scripts/setup.sh --bench).
struct ScikitFigures {
  Runs all;
  Runs predict;
};
ScikitFigures ScikitLearn(const std::string& trainCsv, const std::string& testCsv) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(channel[1], 1);
    close(channel[0]);
    close(channel[1]);
    const std::string script = std::string(VELK_SOURCE_DIR) + "/bench/sklearn_brute_knn.py";
    std::vector<std::string> args = {"python3", script, trainCsv, testCsv, std::to_string(kRuns)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Debian's python3-sklearn belongs to the system's interpreter.
    execv("/usr/bin/python3", argv.data());
    execvp("python3", argv.data());
    _exit(127);
  }
  close(channel[1]);
  std::string out;
  char buffer[256];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(got));
  close(channel[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ScikitFigures f;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(out.c_str(), "%lf %lf %lf %lf", &f.all.first, &f.predict.first, &f.all.best, &f.predict.best) != 4) {
    return {};
  }
  return f;
}

const char* Mode(velk::LearnMode mode) { return mode == velk::LearnMode::Velk1 ? "VELK-1" : "VELK-2"; }

}  // namespace

int main(int argc, char** argv) {
  bool million = true;
  std::vector<std::string> kinds = velk::bench::DistributionNames();
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--without-million") == 0) million = false;
    if (std::strcmp(argv[a], "--data") == 0 && a + 1 < argc) kinds = Split(argv[++a]);
  }
  const std::string dir = (std::filesystem::temp_directory_path() / ("velk_scale_bench_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  const unsigned threads = velk::TrainingThreads(velk::TrainingOptions{});
  const std::string lettersCsv = velk::bench::LettersCsv(dir, VELK_SOURCE_DIR);
  std::printf("scale bench: the distributions of bench/distributions.h, seed 42; %u threads (available processors: %u)\n",
              threads, velk::AvailableCpus());
  if (lettersCsv.empty()) std::printf("letters: Rscript could not write the data (scripts/setup.sh --bench)\n");
  std::printf("load average at the start: %s\n\n", LoadAverage().c_str());
  bool allIdentical = true;

  std::printf("100000 rows: the sweeps and bit matrix against the index, sorted columns and lists, all threads\n");
  std::printf("(the index trains %d times: its first run against the sweeps' one, its best for the exponent;\n"
              " then once on 2 threads)\n",
              kRuns);
  std::printf("%-10s %-7s %10s %10s %7s %10s %-9s %8s %10s\n", "data", "mode", "sweeps s", "index s", "ratio",
              "peak MiB", "identical", "best s", "2 thr s");
  // Best seconds at 100,000 rows by data, mode and threads (all, 2).
  std::map<std::string, double> at100k;
  auto key = [](const std::string& data, velk::LearnMode mode, unsigned t) {
    return data + Mode(mode) + std::to_string(t);
  };
  for (const std::string& data : kinds) {
    if (data == "letters" && lettersCsv.empty()) continue;
    for (const velk::LearnMode mode : {velk::LearnMode::Velk1, velk::LearnMode::Velk2}) {
      const Measured sweeps = Train(data, lettersCsv, 100000, mode, false, 0, dir, "sweeps");
      const Measured index = Train(data, lettersCsv, 100000, mode, true, 0, dir, "index", kRuns);
      const Measured two = Train(data, lettersCsv, 100000, mode, true, 2, dir, "two");
      const bool same = sweeps.ok && index.ok && two.ok && ReadText(dir + "/sweeps.log") == ReadText(dir + "/index.log") &&
                        ReadText(dir + "/sweeps.sav") == ReadText(dir + "/index.sav") &&
                        ReadText(dir + "/two.sav") == ReadText(dir + "/index.sav");
      allIdentical = allIdentical && same;
      at100k[key(data, mode, 0)] = index.seconds;
      at100k[key(data, mode, 2)] = two.seconds;
      std::printf("%-10s %-7s %10.3f %10.3f %7.1f %10.0f %-9s %8.3f %10.3f\n", data.c_str(), Mode(mode), sweeps.seconds,
                  index.first, sweeps.seconds / index.first, index.peakMiB, same ? "yes" : "NO", index.seconds,
                  two.seconds);
      std::fflush(stdout);
    }
  }

  if (million) {
    std::printf("\n1000000 rows (generated in the training's child), once each; the exponent k of t ~ N^k from the\n"
                "best 100000-row run on as many threads\n");
    std::printf("%-10s %-7s %7s %10s %8s %10s %8s %9s %s\n", "data", "mode", "threads", "train s", "target", "peak MiB",
                "target", "exponent", "target");
    for (const std::string& data : kinds) {
      if (data == "letters" && lettersCsv.empty()) continue;
      for (const velk::LearnMode mode : {velk::LearnMode::Velk1, velk::LearnMode::Velk2}) {
        for (const unsigned t : {0u, 2u}) {
          const Measured m = Train(data, lettersCsv, 1000000, mode, true, t, dir, "million");
          const bool one = mode == velk::LearnMode::Velk1;
          // Growth of a single run of a fraction of a second moves with the
          // host far more than a longer one's.
          const double exponent = std::log10(m.seconds / at100k[key(data, mode, t)]);
          if (!m.ok) {
            std::printf("%-10s %-7s %7s   the 1000000-row training failed\n", data.c_str(), Mode(mode),
                        t == 0 ? "all" : "2");
            continue;
          }
          std::printf("%-10s %-7s %7s %10.2f %8s %10.0f %8s %9.2f %s\n", data.c_str(), Mode(mode), t == 0 ? "all" : "2",
                      m.seconds, one ? "<= 60" : "<= 600", m.peakMiB, one ? "<= 2048" : "-", exponent,
                      one ? "<= 1.3" : "-");
          std::fflush(stdout);
        }
      }
    }
  }

  std::printf("\nclassification of %u examples (VELK-1), the test run over the kept rows\n", kExamples);
  WriteTestFiles(dir, 100000);
  const ClassificationRuns test = TestKept(50000, dir, threads);
  const Runs& one = test.one;
  const Runs& all = test.all;
  const bool sameReports = one.best >= 0 && all.best >= 0 &&
                           ReadText(dir + "/kept1.out") == ReadText(dir + "/kept" + std::to_string(threads) + ".out");
  allIdentical = allIdentical && sameReports;
  const ScikitFigures sklearn50k = ScikitLearn(dir + "/train50000.csv", dir + "/test.csv");
  std::printf("50000 kept rows, %d rounds or more, every run in turn; reports identical %s; "
              "speed-up target %.1f\n",
              kRuns, sameReports ? "yes" : "NO", 0.6 * threads);
  std::printf("  first run: 1 thread %.4f s, %u threads %.4f s: speed-up %.1f\n", one.first, threads, all.first,
              one.first / all.first);
  std::printf("  best run:  1 thread %.4f s, %u threads %.4f s: speed-up %.1f\n", one.best, threads, all.best,
              one.best / all.best);
  std::printf("  the machine's ceiling (the examples classified, 10 tenths a thread): 1 thread %.4f s, %u threads "
              "%.4f s: speed-up %.1f\n",
              test.ceilingAlone, threads, test.ceilingTogether, test.ceiling);
  if (sklearn50k.predict.best >= 0) {
    std::printf("scikit-learn brute 1-NN predict, all cores: first %.4f s, best %.4f s; ours / theirs %.2f, %.2f (target <= 1)\n",
                sklearn50k.predict.first, sklearn50k.predict.best, all.first / sklearn50k.predict.first,
                all.best / sklearn50k.predict.best);
  } else {
    std::printf("scikit-learn not found (scripts/setup.sh --bench installs it)\n");
  }

  std::printf("\nend to end at 100000 rows: train VELK-1, then test %u examples, %d runs\n", kExamples, kRuns);
  const Measured ours = TrainAndTest(100000, dir, threads);
  const ScikitFigures sklearn = ScikitLearn(dir + "/train100000.csv", dir + "/test.csv");
  if (sklearn.all.best >= 0) {
    std::printf("  first run: ours %.3f s; scikit-learn brute 1-NN fit + predict %.3f s; ratio %.2f (target <= 2)\n",
                ours.first, sklearn.all.first, ours.first / sklearn.all.first);
    std::printf("  best run:  ours %.3f s; scikit-learn brute 1-NN fit + predict %.3f s; ratio %.2f (target <= 2)\n",
                ours.seconds, sklearn.all.best, ours.seconds / sklearn.all.best);
  } else {
    std::printf("ours %.3f s first, %.3f s best; scikit-learn not found (scripts/setup.sh --bench installs it)\n",
                ours.first, ours.seconds);
  }

  std::printf("\nload average at the end: %s\n", LoadAverage().c_str());
  std::printf("all compared files identical: %s\n", allIdentical ? "yes" : "NO");
  std::filesystem::remove_all(dir);
  return allIdentical ? 0 : 1;
}
