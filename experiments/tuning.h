// Tuning: one cross-validation of a data set for every setting of a grid,
// all on the same folds, and the choice of the best setting and of the
// settings no other beats in both accuracy and rows kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "experiments/cross_validation.h"
#include "experiments/tuning_grid.h"
#include "store/status.h"

namespace velk {

/// What the cross-validation of one setting measured.
struct TunedSetting {
  TuningSetting setting;
  std::uint32_t tested = 0;
  std::uint32_t errors = 0;
  double accuracy = 0.0;   ///< pooled over the folds, percent
  double sd = 0.0;         ///< sample standard deviation of the folds' accuracies
  double meanKept = 0.0;   ///< instances kept, averaged over the folds
  double seconds = 0.0;    ///< training and testing, summed over the folds
};

/// How the best setting is chosen: the highest accuracy (ties to fewer kept
/// rows, then to the earlier setting); the fewest kept rows among the
/// settings within one standard deviation of the most accurate one
/// (compact); or the fewest kept rows among those within one standard
/// deviation of it that make at most twice its errors (balanced: the most
/// accurate setting's error rate caps the accuracy given up).
enum class TuningObjective { Accuracy, Compact, Balanced };

struct TuningFigures {
  std::vector<TunedSetting> settings;  ///< in grid order
  std::size_t best = 0;                ///< index into settings
  std::vector<std::size_t> front;      ///< the non-dominated settings, fewest kept first
  std::uint32_t trainingRows = 0;      ///< examples of the data set
  std::uint32_t folds = 0;
  std::string folding;                 ///< how the folds were made, as a cross-validation report says it
  TuningObjective objective = TuningObjective::Accuracy;
};

/// Cross-validates every setting of `grid` on the folds of `plan`, the pairs
/// of setting and fold spread over `threads`; nothing is written. Stops with
/// Status::Stopped() when `stop` is set.
Status TuneOnPlan(const CrossValidationPlan& plan, const std::vector<TuningSetting>& grid, unsigned threads,
                  const std::atomic<bool>* stop, TuningObjective objective, TuningFigures& figures);

/// The index of the best setting by `objective`; settings must not be empty.
/// Of settings keeping equally few rows the more accurate wins, then the
/// earlier.
std::size_t BestSetting(const std::vector<TunedSetting>& settings, TuningObjective objective);

/// The settings that no other setting matches or beats in accuracy while
/// keeping no more rows (and beats in one of the two), by fewest kept rows,
/// then by accuracy.
std::vector<std::size_t> AccuracyKeptFront(const std::vector<TunedSetting>& settings);

}  // namespace velk
