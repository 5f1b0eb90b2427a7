// Snapshot comparison, consistency checks and the scratch folder of the fuzz
// targets.
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "store/capacity.h"

namespace velk::fuzz {
namespace {

// Compares the stored bytes, not the numbers, so a NaN equals itself and 0.0 differs from -0.0.
// The empty test keeps memcmp away from the data() of an empty vector, which may be null.
template <typename T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Null until ScratchDir() has made the folder. The string is never deleted, so RemoveScratch can
// still read it during exit.
std::string* scratch = nullptr;

// Runs as an exit handler, where the error_code overload keeps a failed removal from throwing.
// abort() runs no exit handlers, so the folder and its last input stay behind after Fail().
void RemoveScratch() {
  if (!scratch) return;
  std::error_code ignored;
  std::filesystem::remove_all(*scratch, ignored);
}

}  // namespace

// The precision bounds the print because a string_view need not end in a NUL.
void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

bool SameTable(const InstanceTable& a, const InstanceTable& b) {
  return a.NumInputs == b.NumInputs && a.NumOutputs == b.NumOutputs && a.NumInstances == b.NumInstances &&
         SameBits(a.inputValues, b.inputValues) && SameBits(a.radiusValues, b.radiusValues) &&
         SameBits(a.outputValues, b.outputValues) && a.activeFlags == b.activeFlags &&
         a.processedFlags == b.processedFlags;
}

// Goes field by field, so a new setting must be added here or a change to it passes unnoticed.
bool SameSettings(const Settings& a, const Settings& b) {
  return SameBits(a.EPSILON, b.EPSILON) && SameBits(a.DELTA, b.DELTA) && SameBits(a.ALPHA, b.ALPHA) &&
         a.LEARN_MODE == b.LEARN_MODE && a.DistanceMeasure == b.DistanceMeasure &&
         a.DisplayInfo == b.DisplayInfo && a.ShowFiles == b.ShowFiles && a.MAX_RUNS == b.MAX_RUNS &&
         a.PartitionStart == b.PartitionStart && a.PartitionEnd == b.PartitionEnd &&
         a.PartitionStep == b.PartitionStep && a.RulesImported == b.RulesImported &&
         a.InstancesBeforeImport == b.InstancesBeforeImport && a.FallbackVotes == b.FallbackVotes;
}

// Each run reads its own stream over the same text, but both share `wb`, so `run` must leave
// behind nothing that alters a second run. The thread count stays at 3 afterwards; the snapshot
// checks don't compare it.
Status RunOnOneThreadAndThree(Workbench& wb, const std::string& text, std::string_view reader, const ReportRun& run,
                              std::string& report) {
  std::istringstream alone(text);
  std::ostringstream aloneReport;
  wb.training.threads = 1;
  const Status single = run(wb, alone, aloneReport);
  std::istringstream in(text);
  std::ostringstream threeReport;
  wb.training.threads = 3;
  Status status = run(wb, in, threeReport);
  report = threeReport.str();
  if (single.ok() != status.ok() || single.message().text != status.message().text || aloneReport.str() != report) {
    Fail(std::string(reader) + ": one thread and three differ");
  }
  return status;
}

void RequireUnchanged(const Snapshot& before, const Workbench& wb, std::string_view reader) {
  if (!SameTable(before.table, wb.table)) Fail(std::string(reader) + ": the table changed");
  if (!SameSettings(before.settings, wb.settings)) Fail(std::string(reader) + ": the settings changed");
}

void RequireConsistent(const InstanceTable& t, std::string_view reader) {
  // Widened to size_t so that the products below aren't computed in 32 bits.
  const std::size_t rows = t.NumInstances;
  if (t.NumInputs > kInputCapacity || t.NumOutputs > kOutputCapacity || t.NumInstances > kInstanceCapacity) {
    Fail(std::string(reader) + ": a count above its capacity");
  }
  if (t.inputValues.size() != rows * t.NumInputs || t.radiusValues.size() != rows * t.NumInputs ||
      t.outputValues.size() != rows * t.NumOutputs) {
    Fail(std::string(reader) + ": value blocks do not match the counts");
  }
  // Flag arrays may be longer than the row count, unlike the value blocks, which must match
  // exactly: 5 rows of 3 inputs need 15 inputs and 15 radii.
  if (t.activeFlags.size() < rows || t.processedFlags.size() < rows) {
    Fail(std::string(reader) + ": flags do not cover every row");
  }
}

const std::string& ScratchDir() {
  if (!scratch) {
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? base : "/tmp";
    // /dev/shm is considered only when TMPDIR is unset; a TMPDIR set to nothing gives /tmp.
    if (!base && std::filesystem::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0) root = "/dev/shm";
    std::string pattern = root + "/velk-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) Fail("cannot create the scratch folder");
    scratch = new std::string(buffer.data());
    std::atexit(RemoveScratch);
  }
  return *scratch;
}

std::string WriteScratchFile(const std::string& name, std::string_view text) {
  std::string path = ScratchDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffer, so the test below also catches a write that fails only then.
  out.close();
  if (!out) Fail("cannot write " + path);
  return path;
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  return WriteScratchFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

void LoadSampleTable(Workbench& wb, std::uint32_t inputs, std::uint32_t outputs, LearnMode learnMode) {
  constexpr std::uint32_t kRows = 5;
  wb.table.Reshape(inputs, outputs, kRows);
  ResetInstanceFlags(wb.table);
  wb.settings.LEARN_MODE = learnMode;
  for (std::uint32_t k = 0; k < kRows; ++k) {
    for (std::uint32_t j = 0; j < inputs; ++j) {
      // Row 2, input 1 gets 0.5 + 0.1 = 0.6, with radius 0.05 * 3 = 0.15.
      wb.table.inputs(k)[j] = static_cast<double>(k) * 0.25 + static_cast<double>(j) * 0.1;
      // Row 3 is unbounded along every feature, so any example lies inside it
      // in VELK-2; the other rows have small neighbourhoods.
      wb.table.radii(k)[j] = k == 3 ? UnboundedRadius : 0.05 * static_cast<double>(k + 1);
    }
    // Alternates by row and output: with two outputs, row 0 gets 1 0 and row 1 gets 0 1, so each
    // row has exactly one output set.
    for (std::uint32_t o = 0; o < outputs; ++o) wb.table.outputs(k)[o] = (k + o) % 2 == 0 ? 1.0 : 0.0;
  }
  // One removed row, as a pruned table has.
  wb.table.active(1) = 0;
}

}  // namespace velk::fuzz
