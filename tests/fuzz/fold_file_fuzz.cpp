// Fuzzes the fold file reader, alone and through a cross-validation of a
// six-example data set in this process's scratch folder. A refused file
// leaves the assignment, the table and the settings exactly as they were; an
// accepted one names every fold from 1 to K (2 to 100) and writes back to a
// file that reads the same.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "experiments/cross_validation.h"
#include "experiments/fold_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace velk;

constexpr std::uint32_t kExamples = 6;

void CheckAccepted(const FoldAssignment& a) {
  if (a.foldOf.size() != kExamples) fuzz::Fail("fold file: not one fold per example");
  if (a.folds < kMinFolds || a.folds > kMaxFolds) fuzz::Fail("fold file: K outside 2..100");
  std::vector<char> used(a.folds + 1, 0);
  for (const std::uint32_t f : a.foldOf) {
    if (f < 1 || f > a.folds) fuzz::Fail("fold file: a fold number outside 1..K");
    used[f] = 1;
  }
  for (std::uint32_t f = 1; f <= a.folds; ++f) {
    if (!used[f]) fuzz::Fail("fold file: a fold without an example");
  }
  std::ostringstream written;
  WriteFoldFile(written, a);
  std::istringstream back(written.str());
  FoldAssignment reread;
  if (!ReadFoldFile(back, "written", kExamples, reread).ok() || reread.foldOf != a.foldOf || reread.folds != a.folds) {
    fuzz::Fail("fold file: a written assignment does not read back the same");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workbench* session = [] {
    fuzz::WriteScratchFile("six.net", "# Inputs 2 Outputs 1 Instances 6  0 0 0  0 1 1  1 0 1  1 1 0  2 2 0  3 1 1\n");
    auto* w = new Workbench;
    fuzz::LoadSampleTable(*w, 3, 2, LearnMode::Velk1);
    return w;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const FoldAssignment kept{2, {1, 2, 1, 2, 1, 2}};
  FoldAssignment assignment = kept;
  std::istringstream in(text);
  const Status read = ReadFoldFile(in, "fuzz.folds", kExamples, assignment);
  if (read.ok()) {
    CheckAccepted(assignment);
  } else {
    if (read.message().text.empty()) fuzz::Fail("fold file: a refusal without a message");
    if (assignment.foldOf != kept.foldOf || assignment.folds != kept.folds) {
      fuzz::Fail("fold file: a refused file changed the assignment");
    }
  }

  Workbench& wb = *session;
  const fuzz::Snapshot before(wb);
  FoldChoice choice;
  choice.foldFile = fuzz::WriteScratchFile("fuzz.folds", data, size);
  CrossValidationFigures figures;
  const Status cv = CrossValidate(wb, fuzz::ScratchDir() + "/six", fuzz::ScratchDir() + "/fuzz", choice, figures);
  if (cv.ok() != read.ok()) fuzz::Fail("fold file: the cross-validation and the reader disagree");
  if (cv.ok() && figures.folds.size() != assignment.folds) fuzz::Fail("fold file: not one result per fold");
  fuzz::RequireUnchanged(before, wb, "fold file");
  return 0;
}
