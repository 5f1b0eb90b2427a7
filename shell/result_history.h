// The result history of one run: training and accuracy records, twelve of
// each listed in the menus plus an overflow slot, and the texts of their boxes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "experiments/result_figures.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

inline constexpr std::uint32_t HistoryLimit = 12;
inline constexpr int kFirstAccuracyItem = 8101;
inline constexpr int kFirstTrainingItem = 9101;

/// An elapsed time split into whole hours, minutes and seconds.
struct ElapsedTime {
  std::uint32_t hours = 0;
  std::uint32_t minutes = 0;
  std::uint32_t seconds = 0;
};

/// The split of stopTime − startTime (calendar seconds), truncating at each step.
ElapsedTime ComputeElapsedTime(std::int64_t startTime, std::int64_t stopTime);

/// Feature conditions left after training: VELK-1 every kept instance with
/// all its inputs (the rows less the `numRemoved` the training removed);
/// VELK-2 the radii of active rows strictly below UnboundedRadius.
std::uint32_t RemainingFeatures(const Workbench& wb, std::uint32_t numRemoved);

struct TrainingRecord {
  std::uint32_t seconds = 0;
  std::uint32_t minutes = 0;
  std::uint32_t hours = 0;
  std::uint32_t totalInstances = 0;
  std::uint32_t inputCount = 0;
  std::uint32_t outputCount = 0;
  std::uint32_t removedInstances = 0;
  std::uint32_t remainingFeatures = 0;
  LearnMode learnMode = LearnMode::Velk1;
  std::string name;
};

struct AccuracyRecord {
  std::uint32_t seconds = 0;
  std::uint32_t minutes = 0;
  std::uint32_t hours = 0;
  std::uint32_t patternsTested = 0;
  std::uint32_t misclassified = 0;
  double accuracy = 0.0;
  LearnMode learnMode = LearnMode::Velk1;
  std::string name;
};

/// The figures a record shows, for the front ends (a test recalled from the
/// history has no matrix).
TrainingResult TrainingResultOf(const TrainingRecord& record);
TestResult TestResultOf(const AccuracyRecord& record);

/// The box of a training record ("Training Results (VELK-1) for NAME").
Message TrainingRecordMessage(const TrainingRecord& record);
/// The box of an accuracy record ("Accuracy Results (VELK-2) for NAME").
Message AccuracyRecordMessage(const AccuracyRecord& record);
/// A history item's text: "NAME (VELK-1)" or "NAME (VELK-2)".
std::string HistoryItemText(const std::string& name, LearnMode learnMode);

/// Thirteen slots per kind: 0..11 listed, oldest first; 12 the overflow slot
/// that each result takes while twelve are listed.
struct ResultHistory {
  std::array<TrainingRecord, HistoryLimit + 1> training;
  std::array<AccuracyRecord, HistoryLimit + 1> accuracy;
  std::uint32_t TrainingRecordCount = 0;
  std::uint32_t AccuracyRecordCount = 0;
};

}  // namespace velk
