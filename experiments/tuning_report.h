// The files of a tuning: RESULT.tune.csv, one row a setting, and
// RESULT.tune.out, the best setting and the front between accuracy and
// rows kept.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "experiments/tuning.h"
#include "store/status.h"

namespace velk {

/// "mode,measure,alpha,delta,epsilon,fallback,accuracy,sd,mean_kept,kept_percent,seconds,front,best"
/// and a row per setting in grid order; kept_percent of the rows a fold trains
/// on; front and best 1 for the settings on the front and the best one, else 0.
void WriteTuningTable(std::ostream& out, const TuningFigures& figures);

/// How `objective` chooses the best setting, as the report says it.
const char* ObjectiveText(TuningObjective objective);

/// The best setting, how it was chosen, and the front.
void WriteTuningReport(std::ostream& out, const TuningFigures& figures, const std::string& dataSetName);

/// The best setting as one line: "mode velk1, measure hamming, ALPHA 0.5, ...".
/// "nearest" or "voteK": a fallback as the table and the grid file write it.
std::string FallbackWord(std::uint32_t votes);

std::string SettingText(const TuningSetting& setting);

/// "velk1,hamming": the mode's and the measure's words, as the table writes them.
std::string SettingWords(const TuningSetting& setting);

/// Writes both files, each whole or not at all.
Status SaveTuning(const TuningFigures& figures, const std::string& dataSetName, const std::string& resultBase);

/// The two files SaveTuning writes.
std::vector<std::string> TuningWrites(const std::string& resultBase);

}  // namespace velk
