// Test and classification runs on CSV and ARFF files: the examples are
// matched to the table's schema by attribute name and scaled as the
// training data was, the report RESULT.out is the one the workbench's own
// files give, and the predictions go to RESULT.predictions.csv beside it.
#pragma once

#include <string>

#include "learn/confusion_matrix.h"
#include "learn/run_figures.h"
#include "store/named_table.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Tests the table on the CSV or ARFF file `testPath`. Needs the schema of
/// a table read from named data (wb.named.schema); refused before any file
/// is written when the file cannot be read or matched. Sets `figures` as
/// TestInstances does. When `tally` is given, every example tested is
/// recorded in it.
Status TestNamedInstances(Workbench& wb, const std::string& testPath, const std::string& resultBase,
                          TestFigures& figures, ConfusionTally* tally = nullptr);

/// Classifies the examples of the CSV or ARFF file `classifyPath`; the file
/// may lack the class column.
Status ClassifyNamedInstances(Workbench& wb, const std::string& classifyPath, const std::string& resultBase);

/// Whether wb's table was built from scaled named data (a schema whose
/// numeric inputs moved): positional test and classification files are then
/// scaled as the training data was.
bool ScalesPositionalFiles(const Workbench& wb);

/// Reads the positional test (`test`) or classification file `file` for such
/// a table: its inputs scaled as the training data was.
Status ReadPositionalScaled(const Workbench& wb, const std::string& file, bool test, NamedExamples& examples);

/// Tests base + ".tes" (classifies base + ".cls") against a table of scaled
/// named data: the file's values, by position, are taken in the data's own
/// units and scaled before the run, with a notice saying so. The report and
/// the predictions are those of the CSV or ARFF run.
Status TestPositionalScaled(Workbench& wb, const std::string& testBase, const std::string& resultBase,
                            TestFigures& figures, ConfusionTally* tally = nullptr);
Status ClassifyPositionalScaled(Workbench& wb, const std::string& classifyBase, const std::string& resultBase);

}  // namespace velk
