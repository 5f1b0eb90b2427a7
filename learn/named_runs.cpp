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
#include "store/input_scaling.h"
#include "store/named_table.h"
#include "store/text_format.h"

namespace velk {
namespace {

using Run = std::function<Status(Workbench&, std::istream&, const std::string&, std::ostream&, const std::string&)>;

// The report and the predictions of examples already matched to the schema.
Status RunExamples(Workbench& wb, const NamedExamples& examples, const std::string& path,
                   const std::string& resultBase, bool test, const Run& run) {
  const DataSchema& schema = *wb.named.schema;
  // The matched examples are turned back into text in memory, because run takes its examples from
  // a stream, just as it would from a file.
  std::istringstream text(ExampleFileText(examples, test, wb.table.NumInputs, wb.table.NumOutputs));

  const std::string reportFile = WithExtension(resultBase, ".out");
  AtomicFile report(reportFile);
  // Creating the report comes before the run, so a result path that cannot be written ends the
  // call before any example is computed.
  if (Status s = CreateReport(report); !s) return s;
  // run is an argument here, so it finishes writing to the report's stream before CloseReport
  // receives its status. A failure of either one returns at once, and no predictions are written.
  if (Status s = CloseReport(report, run(wb, text, path, report.stream(), reportFile)); !s) return s;

  const std::string predictionsFile = PredictionsFileName(resultBase);
  return WriteFileAtomically(predictionsFile, "predictions file", [&](std::ostream& out) {
    // WritePredictions only answers true or false; a false becomes a status that names the file.
    if (WritePredictions(wb, &schema, examples, out)) return Status::Ok();
    return FileWriteFailed(FileWriteFailure::CannotWrite, "predictions file", predictionsFile);
  });
}

// No examples left to run once the rows lacking a value were dropped.
Status AllDropped(const char* kind, const std::string& path, std::size_t dropped) {
  return Status::Fail(Format("The %s \"%s\" holds no example with every value: all %zu %s lack one and were left "
                             "out.",
                             kind, path.c_str(), dropped, dropped == 1 ? "row" : "rows"));
}

// Every check comes before RunExamples, the first step that creates a file: schema present,
// instances loaded, file read, names matched, at least one row left. The first failing status is
// returned unchanged.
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
  // The schema is passed to the reader as well, not only to the matching step below.
  if (Status s = ReadNamedDataPath(path, data, &schema); !s) return s;
  NamedExamples examples;
  std::size_t dropped = 0;
  if (Status s = MatchNamedExamples(data, path, kind, schema, wb.named.options.missing, test, examples, dropped); !s) {
    return s;
  }
  // Stored before the check for an empty result, so the count is up to date even when the call
  // then fails because all rows were dropped.
  wb.named.dropped = dropped;
  // Only a file emptied by dropping is refused here. One that had no examples to begin with, with
  // count and dropped both 0, goes on to the run.
  if (examples.count == 0 && dropped > 0) return AllDropped(kind, path, dropped);
  return RunExamples(wb, examples, path, resultBase, test, run);
}

// A file of positional examples against a model whose inputs were scaled:
// its values are taken in the data's own units and scaled as the training
// data was, as the examples of a CSV or ARFF file are.
Status RunPositional(Workbench& wb, const std::string& file, const std::string& resultBase, bool test,
                     const Run& run) {
  const char* kind = test ? "test file" : "classification file";
  // Only the instances are checked here, while the schema is dereferenced right after. Callers
  // must therefore have made sure that wb.named.schema is set, which ScalesPositionalFiles does.
  if (Status s = NeedsLoadedInstances(wb); !s) return s;
  const DataSchema& schema = *wb.named.schema;
  NamedExamples examples;
  if (Status s = ReadPositionalScaled(wb, file, test, examples); !s) return s;
  // The notice is given only after the whole file has been read and scaled, so a file that fails
  // gives its error alone.
  wb.Notice(Message{Format("The %s \"%s\" gives its values by position: they were taken in the units of the "
                           "data set the model was trained on and scaled as its training data was (%s).",
                           kind, file.c_str(), ScalingWord(schema.scaling)),
                    "Input Scaling", MessageIcon::Information});
  return RunExamples(wb, examples, file, resultBase, test, run);
}

}  // namespace

// Needs wb.named.schema to be set and to have as many inputs as the table, since each column j
// below is looked up in it. The first failure ends the reading.
Status ReadPositionalScaled(const Workbench& wb, const std::string& file, bool test, NamedExamples& examples) {
  const char* kind = test ? "test file" : "classification file";
  const DataSchema& schema = *wb.named.schema;
  std::ifstream in;
  if (Status s = OpenExampleFile(in, file, kind); !s) return s;
  ExampleReader reader(in, file, kind);
  std::uint32_t count = 0;
  if (Status s = reader.ReadCount(count); !s) return s;
  const std::size_t numInputs = wb.table.NumInputs;
  // A classification example carries no outputs. With 4 inputs and 3 outputs, a test example is
  // read as 7 values and a classification example as 4.
  const std::size_t numOutputs = test ? wb.table.NumOutputs : 0;
  // Examples are collected in a local object and handed over only at the end, so a failure halfway
  // leaves the caller's examples as they were.
  NamedExamples fresh;
  fresh.hasClass = test;
  // One buffer serves all examples: inputs first, then outputs. Its size tells the reader how many
  // values to expect.
  std::vector<double> values(numInputs + numOutputs);
  for (std::uint32_t k = 0; k < count; ++k) {
    if (Status s = reader.ReadExample(k + 1, count, values.data(), static_cast<std::uint32_t>(values.size())); !s) {
      return s;
    }
    for (std::size_t j = 0; j < numInputs; ++j) {
      std::size_t value = 0;
      const SchemaAttribute& input = schema.InputAttribute(j, value);
      // Starts as the raw value, so an input that is not numeric passes through unscaled. For a
      // numeric one ScaleValue replaces it, or returns false, and then the whole file is refused.
      double scaled = values[j];
      if (input.attribute.kind == AttributeKind::Numeric && !ScaleValue(input, values[j], scaled)) {
        return Status::Fail(Format("The %s \"%s\" holds %g for \"%s\" in example %u, which scaling takes beyond "
                                   "the range of a real.",
                                   kind, file.c_str(), values[j], input.attribute.name.c_str(), k + 1));
      }
      // Inputs are stored flat, so input j of example k is found at k * numInputs + j.
      fresh.inputs.push_back(scaled);
    }
    // Outputs are copied without scaling. For a classification file the range is empty, because
    // values ends where the inputs end.
    fresh.outputs.insert(fresh.outputs.end(), values.begin() + static_cast<long>(numInputs), values.end());
    fresh.lines.push_back(0);
    fresh.count += 1;
  }
  examples = std::move(fresh);
  return Status::Ok();
}

Status TestNamedInstances(Workbench& wb, const std::string& testPath, const std::string& resultBase,
                          TestFigures& figures, ConfusionTally* tally) {
  // Cleared first, so a run refused early does not leave the figures of an earlier one behind.
  figures = TestFigures{};
  // The lambda holds figures by reference. That is sound because RunNamed calls it before
  // returning and does not keep it.
  return RunNamed(wb, testPath, resultBase, true,
                  [&figures, tally](Workbench& w, std::istream& in, const std::string& file, std::ostream& report,
                                    const std::string& reportFile) {
                    return RunAccuracyTest(w, in, file, report, reportFile, figures, tally);
                  });
}

bool ScalesPositionalFiles(const Workbench& wb) {
  // Positional values can be paired with schema attributes only when both counts equal the
  // table's, so any difference means no scaling.
  if (!wb.named.schema || wb.named.schema->InputCount() != wb.table.NumInputs ||
      wb.named.schema->OutputCount() != wb.table.NumOutputs) {
    return false;
  }
  for (const SchemaAttribute& input : wb.named.schema->inputs) {
    // Offset 0 with factor 1 leaves a value unchanged. A single numeric input that differs is
    // enough: offset 0 with factor 0.5 gives true.
    if (input.attribute.kind == AttributeKind::Numeric && (input.offset != 0.0 || input.factor != 1.0)) return true;
  }
  return false;
}

Status TestPositionalScaled(Workbench& wb, const std::string& testBase, const std::string& resultBase,
                            TestFigures& figures, ConfusionTally* tally) {
  figures = TestFigures{};
  // testBase comes without its extension. Passing true makes the reader expect outputs after the
  // inputs of each example.
  return RunPositional(wb, WithExtension(testBase, ".tes"), resultBase, true,
                       [&figures, tally](Workbench& w, std::istream& in, const std::string& file, std::ostream& report,
                                         const std::string& reportFile) {
                         return RunAccuracyTest(w, in, file, report, reportFile, figures, tally);
                       });
}

Status ClassifyPositionalScaled(Workbench& wb, const std::string& classifyBase, const std::string& resultBase) {
  // Passing false makes the reader take inputs only, and there are no figures or tally to fill.
  return RunPositional(wb, WithExtension(classifyBase, ".cls"), resultBase, false,
                       [](Workbench& w, std::istream& in, const std::string& file, std::ostream& report,
                          const std::string& reportFile) { return RunClassification(w, in, file, report, reportFile); });
}

Status ClassifyNamedInstances(Workbench& wb, const std::string& classifyPath, const std::string& resultBase) {
  // Follows the same path as the named test, but false tells the matching that this is not a test,
  // and RunClassification writes the report.
  return RunNamed(wb, classifyPath, resultBase, false,
                  [](Workbench& w, std::istream& in, const std::string& file, std::ostream& report,
                     const std::string& reportFile) { return RunClassification(w, in, file, report, reportFile); });
}

}  // namespace velk
