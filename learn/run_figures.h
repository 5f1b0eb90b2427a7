// The figures a training and an accuracy test give back to their caller.
#pragma once

#include <cstdint>

namespace velk {

/// What a training did to the table.
struct TrainingFigures {
  std::uint32_t NumRemoved = 0;  ///< rows the pruning deactivated
};

/// What an accuracy test found; on a failure, over the examples read in full.
struct TestFigures {
  std::uint32_t NumTested = 0;  ///< examples tested
  std::uint32_t NumErrors = 0;  ///< wrong predictions among them
  double TestAccuracy = 0.0;    ///< in percent; 0.0 with no example
};

/// One run's training and test figures together, as a random test's run and
/// a job's result keep them.
struct ResultValues {
  std::uint32_t NumRemoved = 0;
  std::uint32_t NumTested = 0;
  std::uint32_t NumErrors = 0;
  double TestAccuracy = 0.0;

  void Take(const TrainingFigures& f) { NumRemoved = f.NumRemoved; }
  void Take(const TestFigures& f) {
    NumTested = f.NumTested;
    NumErrors = f.NumErrors;
    TestAccuracy = f.TestAccuracy;
  }
};

}  // namespace velk
