// The accuracy test run and its report: one block per example, then the
// summary line without a line end.
#include "learn/accuracy_check.h"

#include <algorithm>
#include <cmath>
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
namespace {

// Accuracy in percent. With no example the quotient is undefined; the run
// then claims nothing and leaves the 0.0 it starts from.
double Accuracy(std::uint32_t errors, std::uint32_t tested) {
  if (tested == 0) return 0.0;
  return (1.0 - static_cast<double>(errors) / static_cast<double>(tested)) * 100.0;
}

}  // namespace

Status RunAccuracyTest(Workbench& wb, std::istream& tests, const std::string& testFile, std::ostream& report,
                       const std::string& reportFile, TestFigures& figures, ConfusionTally* tally,
                       std::vector<ExampleClassified>* classified) {
  figures = TestFigures{};

  const InstanceTable& table = wb.table;
  const std::uint32_t numInputs = table.NumInputs;
  const std::uint32_t numOutputs = table.NumOutputs;
  ExampleReader reader(tests, testFile, "test file");
  std::uint32_t count = 0;
  if (Status s = reader.ReadCount(count); !s) return s;
  const unsigned threads = TrainingThreads(wb.training);
  if (Status s = reader.CheckShape(count, numInputs, numOutputs, threads); !s) return s;

  // Examples are read a batch at a time, then classified and their blocks
  // formatted on the threads; the blocks are written in order as soon as
  // those before them are made, so the report is that of one at a time.
  const KeptRows kept(wb, threads);
  const std::size_t stride = std::size_t{numInputs} + numOutputs;
  const std::size_t batch = std::min<std::size_t>(count, kExampleBatch);
  std::vector<double> examples(batch * stride);
  std::vector<std::optional<std::uint32_t>> chosenOf(batch);
  std::vector<char> correctOf(batch);
  std::vector<double> confidenceOf(classified != nullptr ? batch : 0);
  const bool showProgress = ShowsProgress(wb);
  const double delta = wb.settings.DELTA;

  for (std::uint32_t first = 0; first < count;) {
    std::uint32_t read = 0;
    Status readStatus = Status::Ok();
    while (read < batch && first + read < count) {
      readStatus = reader.ReadExample(first + read + 1, count, examples.data() + read * stride, numInputs + numOutputs);
      if (!readStatus) break;
      ++read;
    }
    auto make = [&](std::size_t e, std::string& block) {
      const double* x = examples.data() + e * stride;
      const double* expected = x + numInputs;
      std::optional<std::uint32_t>& chosen = chosenOf[e];
      double confidence = 0.0;
      kept.ClassifyOne(x, chosen, &confidence);
      if (classified != nullptr) confidenceOf[e] = confidence;
      AppendFormat(block, "Example %u:\n", first + static_cast<std::uint32_t>(e) + 1);
      bool correct = true;
      if (!chosen) {
        block += kUnclassifiedLine;
        correct = false;
      } else {
        const double* actual = table.outputs(*chosen);
        for (std::uint32_t o = 0; o < numOutputs; ++o) {
          const double ex = expected[o];
          const double v = actual[o];
          // The first output outside the tolerance ends the example.
          if (!(std::fabs(ex - v) < delta)) {
            correct = false;
            break;
          }
          AppendFormat(block, "Actual-%d=%7.5f\t(CF=%7.5f)\t\tExpected-%d=%7.5f\n", static_cast<int>(o), v, confidence,
                       static_cast<int>(o), ex);
        }
      }
      block += correct ? "Correctly Classified.\n\n" : "Error occured\n\n";
      correctOf[e] = correct ? 1 : 0;
    };
    // After a failed write the report takes nothing more.
    Status written = Status::Ok();
    auto take = [&](std::size_t e, std::string_view block) {
      if (!written) return;
      const double* expected = examples.data() + e * stride + numInputs;
      const std::optional<std::uint32_t>& chosen = chosenOf[e];
      const bool correct = correctOf[e] != 0;
      if (!correct) figures.NumErrors += 1;
      if (tally != nullptr) {
        tally->Record({expected, numOutputs}, chosen ? table.outputs(*chosen) : nullptr, correct);
      }
      if (Status s = WriteReport(report, reportFile, block); !s) {
        written = std::move(s);
        return;
      }
      figures.NumTested += 1;
      if (classified != nullptr) classified->push_back(ExampleClassified{chosen, confidenceOf[e]});
      figures.TestAccuracy = Accuracy(figures.NumErrors, figures.NumTested);
      wb.ReportWork(Work::Testing, first + e + 1, count);
      if (showProgress) {
        const auto done = first + static_cast<std::uint32_t>(e) + 1;
        ShowProgress(wb, Bar::One, Colour::Green, done, count);
        // Bar 2 shows the running error rate in whole percent.
        const auto t = static_cast<std::uint32_t>(figures.TestAccuracy);
        ShowProgress(wb, Bar::Two, Colour::Red, 100 - t, 100);
      }
    };
    MakeItemsInOrder(read, kExamplesPerBlock, kept.workers(), make, take);
    if (!written) return written;
    if (!readStatus) return readStatus;
    first += read;
  }

  figures.TestAccuracy = Accuracy(figures.NumErrors, figures.NumTested);
  std::string block;
  AppendFormat(block, "Number Examples=%u, Total Errors=%u, Accuracy=%f %c", figures.NumTested, figures.NumErrors,
               figures.TestAccuracy, '%');
  if (Status s = WriteReport(report, reportFile, block); !s) return s;
  return FinishReport(report, reportFile);
}

Status TestInstances(Workbench& wb, const std::string& testBase, const std::string& resultBase, TestFigures& figures,
                     ConfusionTally* tally) {
  figures = TestFigures{};
  // Nothing to test against: refused as training is, before any file is
  // read or written.
  if (Status s = NeedsLoadedInstances(wb); !s) return s;
  const std::string testFile = WithExtension(testBase, ".tes");
  const std::string reportFile = WithExtension(resultBase, ".out");
  std::ifstream tests;
  if (Status s = OpenExampleFile(tests, testFile, "test file"); !s) return s;
  AtomicFile report(reportFile);
  if (Status s = CreateReport(report); !s) return s;
  Status status = ReadOrCannotRead("test file", testFile, [&] {
    return RunAccuracyTest(wb, tests, testFile, report.stream(), reportFile, figures, tally);
  });
  return CloseReport(report, std::move(status));
}

}  // namespace velk
