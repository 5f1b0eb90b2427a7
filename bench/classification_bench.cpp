// Examples classified per second at 50,000 instances of 8 inputs, in both
// learning modes: ClassifyExample with ConfidenceFactor, against the literal
// algorithm (every row scored in full), and the whole classification run over
// a .cls file. Fixed-seed synthetic data; radii are set directly. The run's
// files go to a folder of its own, removed at the end (--keep FOLDER: there,
// kept).
//   classification_bench [--keep FOLDER]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "learn/classification.h"
#include "learn/classification_run.h"
#include "learn/distance.h"
#include "learn/reference/literal_classification.h"
#include "store/settings.h"
#include "store/workbench.h"

namespace {

using velk::Workbench;
constexpr std::uint32_t kRows = 50'000;
constexpr std::uint32_t kInputs = 8;
constexpr std::uint32_t kExamples = 2'000;

// Uniform inputs in [0, 1), three classes; every radius (VELK-1: element 0;
// VELK-2: every feature) uniform in [0, maxRadius).
void Fill(Workbench& wb, velk::LearnMode mode, double maxRadius) {
  // The fixed seed gives two calls in the same mode the same inputs and classes: with maxRadius 0
  // the radius numbers are still drawn and multiplied by 0, so the sequence does not shift.
  std::mt19937 random(4242);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  wb.settings.LEARN_MODE = mode;
  wb.settings.DistanceMeasure = velk::Metric::CityBlock;
  wb.table.Reshape(kInputs, 1, kRows);
  velk::ResetInstanceFlags(wb.table);
  for (std::uint32_t k = 0; k < kRows; ++k) {
    for (std::uint32_t f = 0; f < kInputs; ++f) {
      wb.table.inputs(k)[f] = static_cast<float>(unit(random));
      // The condition covers the whole test before the question mark: VELK-2 draws a radius for
      // each feature, VELK-1 only for feature 0 and stores 0.0 for the rest. The number of draws
      // per row so differs between the modes, and their tables differ too.
      wb.table.radii(k)[f] = mode == velk::LearnMode::Velk2 || f == 0 ? maxRadius * unit(random) : 0.0;
    }
    wb.table.outputs(k)[0] = static_cast<double>(random() % 3);
  }
}

// The same examples on each call, from a seed other than the table's, row-major: example e starts
// at element e * kInputs.
std::vector<double> Examples() {
  std::mt19937 random(777);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> x(std::size_t{kExamples} * kInputs);
  for (double& v : x) v = static_cast<float>(unit(random));
  return x;
}

// Whether instance a's neighbourhood contains the example.
bool Contains(const Workbench& wb, std::uint32_t a, const double* x) {
  const velk::InstanceTable& t = wb.table;
  // VELK-1 compares one distance over all inputs with the single radius in element 0; the edge
  // counts as inside.
  if (wb.settings.LEARN_MODE == velk::LearnMode::Velk1) return velk::InputDistance(wb, t.inputs(a), x) <= t.radii(a)[0];
  for (std::uint32_t f = 0; f < t.NumInputs; ++f) {
    // Written as a negated <= so that a NaN difference counts as outside.
    if (!(std::fabs(t.inputs(a)[f] - x[f]) <= t.radii(a)[f])) return false;
  }
  return true;
}

// Times one classifier over all examples. The confidence factor and the containment test are
// inside the timed loop for either classifier, so both carry the same extra work and the printed
// ratio is that of the whole loop.
template <class Classify>
double PerSecond(const Workbench& wb, const std::vector<double>& x, Classify classify, std::uint32_t& contained,
                 double& checksum) {
  const auto start = std::chrono::steady_clock::now();
  contained = 0;
  checksum = 0.0;
  for (std::uint32_t e = 0; e < kExamples; ++e) {
    const double* example = x.data() + std::size_t{e} * kInputs;
    if (const std::optional<std::uint32_t> a = classify(wb, example)) {
      const double cf = velk::ConfidenceFactor(wb, *a, example);
      contained += Contains(wb, *a, example);
      // Adds the chosen instance's index and its confidence, e.g. instance 7 at 0.5 adds 7.5; an
      // example without an instance adds nothing.
      checksum += cf + *a;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return kExamples / seconds;
}

double RunPerSecond(Workbench& wb, const std::vector<double>& x, const std::filesystem::path& dir) {
  {
    // The enclosing block closes the stream, so the file is complete on disk before the timed run
    // begins.
    std::ofstream out(dir / "bench.cls");
    out << "NClassifyPatterns " << kExamples << "\n";
    for (std::uint32_t e = 0; e < kExamples; ++e) {
      // std::to_string keeps six decimals (0.12345678 becomes 0.123457), so the run sees slightly
      // rounded examples; its results do not enter the checksums.
      for (std::uint32_t f = 0; f < kInputs; ++f) out << std::to_string(x[std::size_t{e} * kInputs + f]) << ' ';
      out << '\n';
    }
  }
  const auto start = std::chrono::steady_clock::now();
  const velk::Status status = velk::ClassifyInstances(wb, (dir / "bench").string(), (dir / "bench").string());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!status) std::printf("classification run failed: %s\n", status.message().text.c_str());
  return kExamples / seconds;
}

void Measure(const char* label, velk::LearnMode mode, double maxRadius, const std::filesystem::path& dir) {
  Workbench wb;
  Fill(wb, mode, maxRadius);
  const std::vector<double> x = Examples();
  std::uint32_t contained = 0, literalContained = 0;
  double checksum = 0.0, literalChecksum = 0.0;
  const double product = PerSecond(
      wb, x, [](const Workbench& w, const double* e) { return velk::ClassifyExample(w, e); }, contained, checksum);
  const double literal = PerSecond(
      wb, x, [](const Workbench& w, const double* e) { return velk::reference::LiteralClassify(w, e); }, literalContained,
      literalChecksum);
  // Runs last because it takes the workbench non-const; both passes above see the table just as
  // Fill left it.
  const double run = RunPerSecond(wb, x, dir);
  // The checksums are compared exactly: equal choices add the same numbers in the same order, so
  // even rounding agrees. 500 contained of 2,000 examples prints as 25.0 %.
  std::printf("%-34s contained %5.1f %%  classify %9.0f /s  literal %9.0f /s  ratio %5.2f  run %9.0f /s%s\n", label,
              100.0 * contained / kExamples, product, literal, product / literal, run,
              checksum == literalChecksum ? "" : "  MISMATCH");
}

}  // namespace

int main(int argc, char** argv) {
  std::string keep;
  // Stops one short of the end so that argv[a + 1] exists; if --keep is repeated, the last one
  // counts.
  for (int a = 1; a + 1 < argc; ++a) {
    if (std::strcmp(argv[a], "--keep") == 0) keep = argv[a + 1];
  }
  // Must outlive the Measure calls: dir refers into it, and its destructor removes an unkept
  // folder when main returns.
  const velk::bench::BenchFolder folder("velk-classification-bench", keep);
  const std::filesystem::path& dir = folder.path();
  std::printf("%u instances x %u inputs, %u examples, Hamming\n", kRows, kInputs, kExamples);
  Measure("VELK-1, no neighbourhood (radii 0)", velk::LearnMode::Velk1, 0.0, dir);
  Measure("VELK-1, radii up to 0.5", velk::LearnMode::Velk1, 0.5, dir);
  Measure("VELK-2, no box (radii 0)", velk::LearnMode::Velk2, 0.0, dir);
  Measure("VELK-2, half-widths up to 0.25", velk::LearnMode::Velk2, 0.25, dir);
  return 0;
}
