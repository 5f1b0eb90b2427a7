// Predictions of named examples, one CSV row each.
#include "learn/predictions_file.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <vector>

#include "learn/classification.h"
#include "learn/example_file.h"
#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/named_data_writer.h"
#include "store/table_export.h"
#include "store/text_format.h"

namespace velk {
// Turns classified examples into CSV text and writes it as a file named after the run's result
// base. WriteFilePredictions reads an example file completely into flat arrays, then passes them
// to WritePredictions, which emits the heading and one row per example. Each row goes through
// PredictionFields, which classifies, and PredictionFieldsOf, which only formats, so a caller that
// already has the chosen row can skip classifying. The heading and the fields must keep the same
// columns in the same order.
std::string PredictionsFileName(const std::string& resultBase) {
  return WithExtension(resultBase, ".predictions.csv");
}

namespace {

// The class the outputs stand for, as one CSV field.
std::string OutputsLabel(const DataSchema* schema, const double* outputs, std::size_t numOutputs) {
  // CsvText is applied to the whole label, so a label built from several outputs still fills a
  // single field.
  if (schema) return CsvText(ClassLabel(*schema, outputs));
  std::string values;
  for (std::size_t o = 0; o < numOutputs; ++o) {
    if (o > 0) values += ' ';
    values += RealText(outputs[o]);
  }
  return CsvText(values);
}

}  // namespace

std::string PredictionsHeading(bool hasClass) {
  return hasClass ? "predicted,CF,expected,correct" : "predicted,CF";
}

std::string PredictionFields(const Workbench& wb, const DataSchema* schema, const double* x, const double* expected) {
  const std::optional<std::uint32_t> chosen = ClassifyWithFallback(wb, x);
  // The 0.0 passed when nothing was chosen never reaches the file: PredictionFieldsOf leaves the
  // CF empty in that case.
  return PredictionFieldsOf(wb, schema, chosen, chosen ? ConfidenceFactor(wb, *chosen, x) : 0.0, expected);
}

std::string PredictionFieldsOf(const Workbench& wb, const DataSchema* schema, std::optional<std::uint32_t> chosen,
                               double confidence, const double* expected) {
  const std::size_t numOutputs = wb.table.NumOutputs;
  std::string fields;
  if (chosen) {
    fields += OutputsLabel(schema, wb.table.outputs(*chosen), numOutputs);
    AppendFormat(fields, ",%.5f", confidence);
  } else {
    // This comma separates two empty fields, so the later columns stay in place: unclassified
    // example 3 with expected label b gives "3,,,b,no".
    fields += ",";
  }
  if (expected != nullptr) {
    // Starting from false when no row was chosen also stops the loop before it dereferences the
    // empty `chosen`. The comparison is strict: with DELTA 0.5, an expected 1.0 against an output
    // of 0.5 counts as wrong.
    bool correct = chosen.has_value();
    for (std::size_t o = 0; correct && o < numOutputs; ++o) {
      correct = std::fabs(expected[o] - wb.table.outputs(*chosen)[o]) < wb.settings.DELTA;
    }
    fields += ',';
    fields += OutputsLabel(schema, expected, numOutputs);
    fields += correct ? ",yes" : ",no";
  }
  return fields;
}

bool WritePredictions(const Workbench& wb, const DataSchema* schema, const NamedExamples& examples,
                      std::ostream& out) {
  const std::size_t numInputs = wb.table.NumInputs;
  const std::size_t numOutputs = wb.table.NumOutputs;
  out << "example," << PredictionsHeading(examples.hasClass) << "\r\n";
  std::string line;
  for (std::size_t k = 0; k < examples.count; ++k) {
    // Inputs lie end to end, numInputs per example: with 3 inputs, the example at k = 2 starts at
    // element 6.
    const double* x = examples.inputs.data() + k * numInputs;
    const double* expected = examples.hasClass ? examples.outputs.data() + k * numOutputs : nullptr;
    line = Format("%zu,", k + 1);
    line += PredictionFields(wb, schema, x, expected);
    line += "\r\n";
    out << line;
  }
  // Flushing first lets a failure to write buffered rows show in the stream state returned below.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace velk

namespace velk {

Status WriteFilePredictions(const Workbench& wb, const std::string& examplesFile, bool withOutputs,
                            const std::string& resultBase) {
  const std::string_view kind = withOutputs ? "test file" : "classification file";
  std::ifstream in;
  if (Status s = OpenExampleFile(in, examplesFile, kind); !s) return s;
  ExampleReader reader(in, examplesFile, kind);
  std::uint32_t count = 0;
  if (Status s = reader.ReadCount(count); !s) return s;
  const std::size_t numInputs = wb.table.NumInputs;
  // Zero for a classification file, so only inputs are read per example and the insert into
  // examples.outputs below adds nothing.
  const std::size_t numOutputs = withOutputs ? wb.table.NumOutputs : 0;
  NamedExamples examples;
  examples.hasClass = withOutputs;
  std::vector<double> values(numInputs + numOutputs);
  for (std::uint32_t k = 0; k < count; ++k) {
    if (Status s = reader.ReadExample(k + 1, count, values.data(), static_cast<std::uint32_t>(values.size())); !s) {
      return s;
    }
    examples.inputs.insert(examples.inputs.end(), values.begin(), values.begin() + static_cast<long>(numInputs));
    examples.outputs.insert(examples.outputs.end(), values.begin() + static_cast<long>(numInputs), values.end());
    examples.count += 1;
  }
  const DataSchema* schema = wb.named.schema ? &*wb.named.schema : nullptr;
  const std::string fileName = PredictionsFileName(resultBase);
  return WriteFileAtomically(fileName, "predictions file", [&](std::ostream& out) {
    if (WritePredictions(wb, schema, examples, out)) return Status::Ok();
    return FileWriteFailed(FileWriteFailure::CannotWrite, "predictions file", fileName);
  });
}

}  // namespace velk
