// Predictions of named examples, one CSV row each.
#include "learn/predictions_file.h"

#include <cmath>
#include <optional>

#include "learn/classification.h"
#include "store/file_names.h"
#include "store/named_data_writer.h"
#include "store/table_export.h"
#include "store/text_format.h"

namespace velk {
std::string PredictionsFileName(const std::string& resultBase) {
  return WithExtension(resultBase, ".predictions.csv");
}

bool WritePredictions(const Workbench& wb, const DataSchema& schema, const NamedExamples& examples,
                      std::ostream& out) {
  const std::size_t numInputs = wb.table.NumInputs;
  const std::size_t numOutputs = wb.table.NumOutputs;
  out << (examples.hasClass ? "example,predicted,CF,expected,correct\r\n" : "example,predicted,CF\r\n");
  std::string line;
  for (std::size_t k = 0; k < examples.count; ++k) {
    const double* x = examples.inputs.data() + k * numInputs;
    const std::optional<std::uint32_t> chosen = ClassifyExample(wb, x);
    line = Format("%zu,", k + 1);
    if (chosen) {
      line += CsvText(ClassLabel(schema, wb.table.outputs(*chosen)));
      AppendFormat(line, ",%.5f", ConfidenceFactor(wb, *chosen, x));
    } else {
      line += ",";
    }
    if (examples.hasClass) {
      const double* expected = examples.outputs.data() + k * numOutputs;
      bool correct = chosen.has_value();
      for (std::size_t o = 0; correct && o < numOutputs; ++o) {
        correct = std::fabs(expected[o] - wb.table.outputs(*chosen)[o]) < wb.settings.DELTA;
      }
      line += ',';
      line += CsvText(ClassLabel(schema, expected));
      line += correct ? ",yes" : ",no";
    }
    line += "\r\n";
    out << line;
  }
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace velk
