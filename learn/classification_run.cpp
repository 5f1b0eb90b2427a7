// The classification run and its report: one line per example with the
// predicted outputs and the confidence factor.
#include "learn/classification_run.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <ios>
#include <vector>

#include "learn/classification.h"
#include "learn/example_file.h"
#include "learn/item_texts.h"
#include "learn/kept_rows.h"
#include "learn/parallel.h"
#include "learn/training.h"
#include "store/file_names.h"
#include "store/input_file.h"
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
  const unsigned threads = TrainingThreads(wb.training);
  if (Status s = reader.CheckShape(count, numInputs, numOutputs, threads); !s) return s;

  // Examples are read a batch at a time, then classified and their lines
  // formatted on the threads; the lines are written in order as soon as
  // those before them are made, so the report is that of one at a time.
  const KeptRows kept(wb, threads);
  const std::size_t batch = std::min<std::size_t>(count, kExampleBatch);
  std::vector<double> batchValues(batch * numInputs);
  const bool showProgress = ShowsProgress(wb);

  for (std::uint32_t first = 0; first < count;) {
    std::uint32_t read = 0;
    Status readStatus = Status::Ok();
    while (read < batch && first + read < count) {
      readStatus = reader.ReadExample(first + read + 1, count, batchValues.data() + std::size_t{read} * numInputs, numInputs);
      if (!readStatus) break;
      ++read;
    }
    auto make = [&](std::size_t e, std::string& line) {
      std::optional<std::uint32_t> chosen;
      double cf = 0.0;
      kept.ClassifyOne(batchValues.data() + e * numInputs, chosen, &cf);
      if (chosen) {
        const double* outputs = table.outputs(*chosen);
        for (std::uint32_t o = 0; o < numOutputs; ++o) AppendFormat(line, " %f ", outputs[o]);
        AppendFormat(line, "(CF=%7.5f)\n", cf);
      } else {
        line += kUnclassifiedLine;
      }
    };
    // After a failed write the report takes nothing more.
    Status written = Status::Ok();
    auto take = [&](std::size_t e, std::string_view line) {
      if (!written) return;
      if (Status s = WriteReport(report, reportFile, line); !s) {
        written = std::move(s);
        return;
      }
      wb.ReportWork(Work::Classifying, first + e + 1, count);
      if (showProgress) ShowProgress(wb, Bar::One, Colour::Green, first + static_cast<std::uint32_t>(e) + 1, count);
    };
    MakeItemsInOrder(read, kExamplesPerBlock, kept.workers(), make, take);
    if (!written) return written;
    if (!readStatus) return readStatus;
    first += read;
  }
  return FinishReport(report, reportFile);
}

Status ClassifyInstances(Workbench& wb, const std::string& classifyBase, const std::string& resultBase) {
  if (Status s = NeedsLoadedInstances(wb); !s) return s;
  const std::string classifyFile = WithExtension(classifyBase, ".cls");
  const std::string reportFile = WithExtension(resultBase, ".out");
  std::ifstream examples;
  if (Status s = OpenExampleFile(examples, classifyFile, "classification file"); !s) return s;
  AtomicFile report(reportFile);
  if (Status s = CreateReport(report); !s) return s;
  Status status = ReadOrCannotRead("classification file", classifyFile, [&] {
    return RunClassification(wb, examples, classifyFile, report.stream(), reportFile);
  });
  return CloseReport(report, std::move(status));
}

}  // namespace velk
