// The accuracy test run: classifies every example of NAME.tes and writes the
// report RESULT.out; gives back the examples tested, the errors and the
// accuracy.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "learn/confusion_matrix.h"
#include "learn/run_figures.h"

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Tests the table on testBase + ".tes", writing resultBase + ".out", and
/// sets `figures`. On failure the report holds the examples read in full and
/// no summary line, and the figures cover those examples. With no examples
/// the accuracy is 0.0. When `tally` is given, every example read in full is
/// recorded in it.
Status TestInstances(Workbench& wb, const std::string& testBase, const std::string& resultBase, TestFigures& figures,
                     ConfusionTally* tally = nullptr);

/// How one example was classified: the kept row chosen, if any, and its
/// confidence factor.
struct ExampleClassified {
  std::optional<std::uint32_t> chosen;
  double confidence = 0.0;
};

/// The same run over open streams; the file names appear in messages. When
/// `classified` is given, every example read in full is appended to it, in
/// order.
Status RunAccuracyTest(Workbench& wb, std::istream& tests, const std::string& testFile, std::ostream& report,
                       const std::string& reportFile, TestFigures& figures, ConfusionTally* tally = nullptr,
                       std::vector<ExampleClassified>* classified = nullptr);

}  // namespace velk
