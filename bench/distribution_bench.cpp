// Training over the kinds of data users bring, each run a `velk -c "threads T;
// mode M; create F; train"` child of its own (time and peak memory are that
// child's), for the velk under test and, side by side, an earlier build's:
//   clusters     three classes one unit apart on the diagonal, unit spread
//   centres3     three classes at random centres (normal, sd 2), noise sd 1.6,
//                scaled to [0, 1]
//   centres10    the same with ten classes
//   rounded      centres3 with every value rounded to 2 decimals (many ties)
//   wide32       five classes at random centres, 32 inputs
//   wide64       the same with 64 inputs
//   letters      LetterRecognition (20,000 x 16, 26 classes, Debian's
//                r-cran-mlbench through bench/letter_recognition.R), rows
//                replicated with small jitter, scaled to [0, 1]
// Each size's files are generated once; the growth exponent k of t ~ N^k is
// printed between the smallest and the largest size.
//   distribution_bench --velk PATH [--base PATH] [--data a,b,...] [--rows 100000,1000000]
//                      [--threads 0,2] [--modes velk1,velk2] [--limit SECONDS] [--runs R] [--keep FOLDER]
#include <signal.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_text.h"
#include "bench/bench_data.h"
#include "bench/bench_folder.h"

namespace {

using velk::bench::Split;
using velk::bench::LoadAverage;

namespace fs = std::filesystem;
using velk::bench::Table;
using Clock = std::chrono::steady_clock;

void WriteNet(const Table& t, const std::string& path, bool round2) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "distribution_bench data\n#\nInputs %u Outputs 1\nInstances %zu\n", t.inputs, t.rows());
  for (std::size_t k = 0; k < t.rows(); ++k) {
    for (std::uint32_t c = 0; c < t.inputs; ++c) {
      const double v = t.x[k * t.inputs + c];
      if (round2) {
        std::fprintf(f, "%.2f ", v);
      } else {
        std::fprintf(f, "%.9g ", v);
      }
    }
    std::fprintf(f, "%d\n", t.classes[k]);
  }
  std::fclose(f);
}

struct Result {
  double seconds = -1;  // negative: failed; above the limit: stopped
  double peakMiB = 0;
  bool overLimit = false;
};

Result Run(const std::string& velk, const std::string& commands, double limit) {
  Result r;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", 1);
    dup2(devnull, 1);
    execl(velk.c_str(), velk.c_str(), "-c", commands.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::duration<double>(Clock::now() - start).count() > limit) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      r.overLimit = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (!r.overLimit && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) r.seconds = -1;
  return r;
}

std::string Figure(const Result& r) {
  char text[64];
  if (r.overLimit) {
    std::snprintf(text, sizeof text, ">%.0f s %7.0f MiB", r.seconds, r.peakMiB);
  } else if (r.seconds < 0) {
    std::snprintf(text, sizeof text, "failed");
  } else {
    std::snprintf(text, sizeof text, "%7.2f s %7.0f MiB", r.seconds, r.peakMiB);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> opt{{"--data", "clusters,centres3,centres10,rounded,wide32,wide64,letters"},
                                         {"--rows", "100000,1000000"},
                                         {"--threads", "0,2"},
                                         {"--modes", "velk1"},
                                         {"--limit", "600"},
                                         {"--velk", ""},
                                         {"--base", ""},
                                         {"--runs", "1"},
                                         {"--keep", ""}};
  for (int a = 1; a + 1 < argc; a += 2) {
    if (!opt.count(argv[a])) {
      std::fprintf(stderr, "unknown option %s\n", argv[a]);
      return 2;
    }
    opt[argv[a]] = argv[a + 1];
  }
  if (opt["--velk"].empty()) {
    std::fprintf(stderr, "usage: distribution_bench --velk PATH [--base PATH] ...\n");
    return 2;
  }
  const double limit = std::atof(opt["--limit"].c_str());
  const int runs = std::max(1, std::atoi(opt["--runs"].c_str()));
  // --keep FOLDER: the data files are written there and kept.
  const velk::bench::BenchFolder scratch("distribution_bench", opt["--keep"]);
  const bool keep = scratch.kept();
  const fs::path& folder = scratch.path();
  std::string lettersCsv = (folder / "letters.csv").string();
  std::vector<std::size_t> sizes;
  for (const std::string& s : Split(opt["--rows"])) sizes.push_back(std::strtoull(s.c_str(), nullptr, 10));
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  std::printf("%-10s %-6s %8s %7s | %-22s | %-22s | %6s\n", "data", "mode", "rows", "threads", "this build",
              "base build", "ratio");
  for (const std::string& data : Split(opt["--data"])) {
    if (data == "letters" && velk::bench::LettersCsv(folder, VELK_SOURCE_DIR).empty()) {
      std::printf("letters: Rscript could not write the data (scripts/setup.sh --bench)\n");
      continue;
    }
    // Seconds per mode, threads and build at the smallest and largest size.
    std::map<std::string, std::pair<double, double>> growth;
    for (const std::size_t rows : sizes) {
      const Table t = velk::bench::Distribution(data, rows, lettersCsv);
      if (t.rows() == 0) {
        std::printf("%s: unknown data\n", data.c_str());
        break;
      }
      const std::string base = (folder / (data + std::to_string(rows))).string();
      WriteNet(t, base + ".net", data == "rounded");
      for (const std::string& mode : Split(opt["--modes"])) {
        for (const std::string& threads : Split(opt["--threads"])) {
          const std::string commands = "threads " + threads + "; mode " + mode + "; create " + base + "; train";
          Result mine;
          Result theirs;
          for (int r = 0; r < runs; ++r) {
            // The two builds take turns, so that the machine's load falls on both alike.
            const Result a = Run(opt["--velk"], commands, limit);
            if (mine.seconds < 0 || (a.seconds >= 0 && a.seconds < mine.seconds)) mine = a;
            if (!opt["--base"].empty()) {
              const Result b = Run(opt["--base"], commands, limit);
              if (theirs.seconds < 0 || (b.seconds >= 0 && b.seconds < theirs.seconds)) theirs = b;
            }
          }
          char ratio[16] = "-";
          if (mine.seconds > 0 && theirs.seconds > 0) {
            std::snprintf(ratio, sizeof ratio, "%s%.2f", theirs.overLimit ? ">" : "", theirs.seconds / mine.seconds);
          }
          std::printf("%-10s %-6s %8zu %7s | %-22s | %-22s | %6s\n", data.c_str(), mode.c_str(), rows,
                      threads == "0" ? "all" : threads.c_str(), Figure(mine).c_str(),
                      opt["--base"].empty() ? "-" : Figure(theirs).c_str(), ratio);
          std::fflush(stdout);
          auto& g = growth[mode + " " + threads];
          if (rows == sizes.front()) g.first = mine.overLimit ? -1 : mine.seconds;
          if (rows == sizes.back()) g.second = mine.overLimit ? -1 : mine.seconds;
        }
      }
      if (!keep) {
        fs::remove(base + ".net");
        fs::remove(base + ".log");
      }
    }
    if (sizes.size() > 1) {
      for (const auto& [key, g] : growth) {
        if (g.first > 0 && g.second > 0) {
          std::printf("%-10s %-13s growth from %zu to %zu rows: N^%.2f\n", data.c_str(), key.c_str(), sizes.front(),
                      sizes.back(), std::log(g.second / g.first) / std::log(static_cast<double>(sizes.back()) / static_cast<double>(sizes.front())));
        }
      }
    }
  }
  std::printf("load average at end: %s\n", LoadAverage().c_str());
  return 0;
}
