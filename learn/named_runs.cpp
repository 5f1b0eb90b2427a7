// Named examples through the workbench's own runs: converted to the text of
// a test or classification file, run, then predicted once more for the
// predictions file.
#include "learn/named_runs.h"

#include <fstream>
#include <functional>
#include <sstream>

#include "learn/accuracy_check.h"
#include "learn/classification_run.h"
#include "learn/example_file.h"
#include "learn/predictions_file.h"
#include "learn/training.h"
#include "store/atomic_file.h"
#include "store/data_file_kind.h"
#include "store/file_names.h"
#include "store/named_table.h"
#include "store/text_format.h"

namespace velk {
namespace {

using Run = std::function<Status(Workbench&, std::istream&, const std::string&, std::ostream&, const std::string&)>;

// Refuses bad input before it touches the disk: the schema, the loaded instances, the file and the
// match of its columns are checked in turn, and the first failure is returned. Only then is the
// report created and filled by `run`, the one step that differs between testing and classifying,
// and the predictions file comes last.
Status RunNamed(Workbench& wb, const std::string& path, const std::string& resultBase, bool test, const Run& run) {
  const char* kind = test ? "test file" : "classification file";
  if (!wb.named.schema) {
    return Status::Fail(Format("The %s \"%s\" is matched by attribute names: create the instances from a CSV or "
                               "ARFF file, or load a model saved with its schema, first.",
                               kind, path.c_str()));
  }
  if (Status s = NeedsLoadedInstances(wb); !s) return s;
  const DataSchema& schema = *wb.named.schema;
  NamedDataSet data;
  if (Status s = ReadNamedDataPath(path, data); !s) return s;
  NamedExamples examples;
  std::size_t dropped = 0;
  if (Status s = MatchNamedExamples(data, path, kind, schema, wb.named.options.missing, test, examples, dropped); !s) {
    return s;
  }
  // Set only once the match has succeeded, so a refused file leaves the count of the previous run
  // in place.
  wb.named.dropped = dropped;
  // The run reads its examples from this text in memory; `path` is handed to it only as a name.
  std::istringstream text(ExampleFileText(examples, test, wb.table.NumInputs, wb.table.NumOutputs));

  const std::string reportFile = WithExtension(resultBase, ".out");
  AtomicFile report(reportFile);
  if (Status s = CreateReport(report); !s) return s;
  // The run finishes before CloseReport is entered, since its status is an argument. A failure
  // here returns early, so no predictions file is written for that run.
  if (Status s = CloseReport(report, run(wb, text, path, report.stream(), reportFile)); !s) return s;

  const std::string predictionsFile = PredictionsFileName(resultBase);
  // The predictions are worked out from `examples`, not from the report; a false result becomes a
  // CannotWrite status.
  return WriteFileAtomically(predictionsFile, "predictions file", [&](std::ostream& out) {
    if (WritePredictions(wb, &schema, examples, out)) return Status::Ok();
    return Status::Fail(FileWriteFailureText(FileWriteFailure::CannotWrite, "predictions file", predictionsFile));
  });
}

}  // namespace

Status TestNamedInstances(Workbench& wb, const std::string& testPath, const std::string& resultBase,
                          ConfusionTally* tally) {
  // Cleared ahead of every check in RunNamed, so a file that is refused leaves zeros here and not
  // the figures of an earlier test.
  wb.results.NumErrors = 0;
  wb.results.TestAccuracy = 0.0;
  wb.results.NumTested = 0;
  return RunNamed(wb, testPath, resultBase, true,
                  [tally](Workbench& w, std::istream& in, const std::string& file, std::ostream& report,
                          const std::string& reportFile) { return RunAccuracyTest(w, in, file, report, reportFile, tally); });
}

Status ClassifyNamedInstances(Workbench& wb, const std::string& classifyPath, const std::string& resultBase) {
  return RunNamed(wb, classifyPath, resultBase, false,
                  [](Workbench& w, std::istream& in, const std::string& file, std::ostream& report,
                     const std::string& reportFile) { return RunClassification(w, in, file, report, reportFile); });
}

}  // namespace velk
