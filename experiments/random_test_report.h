// The two files random testing writes as it goes: the report RESULT.out, a
// heading and an accuracy line per run and an average per size, and the size
// table RESULT.pac, the number of sizes and then "size average" per size.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace velk {

/// "Batch Results for data set NAME:" and a blank line.
void WriteReportHeader(std::ostream& report, const std::string& dataSetName);
/// "Partition Size S %:" and a blank line, before each run.
void WriteRunHeading(std::ostream& report, std::uint32_t partitionSize);
/// "Run K Accuracy = A" for the run numbered `run` from 1.
void WriteRunAccuracy(std::ostream& report, std::uint32_t run, double accuracy);
/// The average line after the runs of a size; nothing when there were none.
void WriteSizeAverage(std::ostream& report, std::uint32_t runs, double average);

/// The first line of the size table: how many sizes follow.
void WriteSizeCount(std::ostream& table, std::uint32_t sizes);
/// One row of the size table: the size and its average accuracy.
void WriteSizeRow(std::ostream& table, std::uint32_t partitionSize, double average);

}  // namespace velk
