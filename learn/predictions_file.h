// The predictions CSV a test or classification run of named examples
// writes beside its report: per example its number, the predicted label and
// confidence factor, and, when the file holds the class, the expected label
// and whether the prediction is correct (every output within DELTA).
#pragma once

#include <ostream>
#include <string>

#include "store/data_schema.h"
#include "store/named_table.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// The predictions file of the report resultBase + ".out".
std::string PredictionsFileName(const std::string& resultBase);

/// The columns after the example's number: "predicted,CF" and, with the
/// class, ",expected,correct".
std::string PredictionsHeading(bool hasClass);

/// Classifies the example `x` against wb's table and gives its fields under
/// PredictionsHeading: the predicted label and CF (both empty when no
/// instance classifies it) and, when `expected` is given, the expected label
/// and "yes" when every output lies within DELTA, else "no".
std::string PredictionFields(const Workbench& wb, const DataSchema* schema, const double* x, const double* expected);
/// The same for an example already classified: the row `chosen` (if any)
/// with its `confidence` factor.
std::string PredictionFieldsOf(const Workbench& wb, const DataSchema* schema, std::optional<std::uint32_t> chosen,
                               double confidence, const double* expected);

/// Classifies every example against wb's table and writes one CSV row each;
/// an example no instance classifies has an empty prediction and CF. With a
/// schema the labels are the class's; without one the outputs' values
/// (several separated by blanks). False when the stream failed.
bool WritePredictions(const Workbench& wb, const DataSchema* schema, const NamedExamples& examples,
                      std::ostream& out);

/// The predictions of a run on one of the workbench's own test or
/// classification files (`withOutputs`: a test file), read again, written
/// to PredictionsFileName(resultBase) with wb's schema when it has one.
Status WriteFilePredictions(const Workbench& wb, const std::string& examplesFile, bool withOutputs,
                            const std::string& resultBase);

}  // namespace velk
