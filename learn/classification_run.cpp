// The classification run and its report: one line per example with the
// predicted outputs and the confidence factor.
#include "learn/classification_run.h"

#include <cstdint>
#include <fstream>
#include <ios>
#include <vector>

#include "learn/classification.h"
#include "learn/example_file.h"
#include "store/file_names.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {

Status RunClassification(Workbench& wb, std::istream& examples, const std::string& classifyFile, std::ostream& report,
                         const std::string& reportFile) {
  const InstanceTable& table = wb.table;
  const std::uint32_t numInputs = table.NumInputs;
  const std::uint32_t numOutputs = table.NumOutputs;
  ExampleReader reader(examples, classifyFile, "classification file");
  std::uint32_t count = 0;
  if (Status s = reader.ReadCount(count); !s) return s;
  if (Status s = reader.CheckShape(count, numInputs, numOutputs); !s) return s;

  // The example vector and the report line are sized once for the run.
  std::vector<double> example(numInputs);
  std::string line;
  line.reserve(64 + std::size_t{numOutputs} * 32);
  const bool showProgress = wb.settings.DisplayInfo != 0;

  for (std::uint32_t k = 0; k < count; ++k) {
    if (Status s = reader.ReadExample(k + 1, count, example.data(), numInputs); !s) return s;
    line.clear();
    if (const std::optional<std::uint32_t> chosen = ClassifyExample(wb, example.data())) {
      const double cf = ConfidenceFactor(wb, *chosen, example.data());
      const double* outputs = table.outputs(*chosen);
      for (std::uint32_t o = 0; o < numOutputs; ++o) AppendFormat(line, " %f ", outputs[o]);
      AppendFormat(line, "(CF=%7.5f)\n", cf);
    } else {
      line += kUnclassifiedLine;
    }
    if (Status s = WriteReport(report, reportFile, line); !s) return s;
    if (showProgress) ShowProgress(wb, Bar::One, Colour::Green, k + 1, count);
  }
  return FinishReport(report, reportFile);
}

Status ClassifyInstances(Workbench& wb, const std::string& classifyBase, const std::string& resultBase) {
  const std::string classifyFile = WithExtension(classifyBase, ".cls");
  const std::string reportFile = WithExtension(resultBase, ".out");
  std::ifstream examples;
  if (Status s = OpenExampleFile(examples, classifyFile, "classification file"); !s) return s;
  std::ofstream report;
  if (Status s = CreateReport(report, reportFile); !s) return s;
  Status status = Status::Ok();
  try {
    status = RunClassification(wb, examples, classifyFile, report, reportFile);
  } catch (const std::ios_base::failure&) {
    // The file buffer throws when the system refuses a read part-way.
    status = Status::Fail(Format("Can not read the classification file \"%s\".", classifyFile.c_str()));
  }
  report.close();
  if (status && !report) return Status::Fail(Format("Can not write the report \"%s\".", reportFile.c_str()));
  return status;
}

}  // namespace velk
