// The lines of the random testing report and size table, "%6.3f" and "%f" as
// printf writes them.
#include "experiments/random_test_report.h"

#include "store/text_format.h"

namespace velk {

// Formats the lines of the random test's report and size table; the functions keep no state, so
// the caller's order of calls sets the layout, and checking the stream is left to the caller.
void WriteReportHeader(std::ostream& report, const std::string& dataSetName) {
  report << Format("Batch Results for data set %s:\n\n", dataSetName.c_str());
}

void WriteRunHeading(std::ostream& report, std::uint32_t partitionSize) {
  report << Format("Partition Size %u %c:\n\n", partitionSize, '%');
}

void WriteRunAccuracy(std::ostream& report, std::uint32_t run, double accuracy) {
  // The width of 6 pads on the left: 5 prints as " 5.000", while 100 takes seven characters.
  report << Format("Run %u Accuracy = %6.3f\n", run, accuracy);
}

void WriteSizeAverage(std::ostream& report, std::uint32_t runs, double average) {
  if (runs != 0) report << Format("\nAverage Accuracy for %u runs: %6.3f\n\n", runs, average);
}

void WriteSizeCount(std::ostream& table, std::uint32_t sizes) { table << Format("%u\n", sizes); }

void WriteSizeRow(std::ostream& table, std::uint32_t partitionSize, double average) {
  // %f needs a double, hence the cast; size 30 is written as 30.000000.
  table << Format("%f %f\n", static_cast<double>(partitionSize), average);
}

}  // namespace velk
