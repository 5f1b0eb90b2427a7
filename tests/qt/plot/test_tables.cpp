// Building the plot tests' tables.
#include "tests/qt/plot/test_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "learn/training.h"
#include "store/instance_file.h"
#include "tests/support/test_support.h"

namespace velk::testing {

// Prepares instance tables for the plot tests, either from literal rows or by creating and
// training on the iris sample. The table is shaped before its flags are reset and its rows copied,
// since both work on the new size. Each row must hold at least numInputs + numOutputs values,
// because the copies do not check its length.
void FillTable(InstanceTable& table, std::uint32_t numInputs, std::uint32_t numOutputs,
               std::initializer_list<std::vector<double>> rows) {
  table.Reshape(numInputs, numOutputs, static_cast<std::uint32_t>(rows.size()));
  ResetInstanceFlags(table);
  std::size_t k = 0;
  for (const std::vector<double>& row : rows) {
    std::copy_n(row.begin(), numInputs, table.inputs(k));
    std::copy_n(row.begin() + numInputs, numOutputs, table.outputs(k));
    ++k;
  }
}

void TrainIris(Workbench& wb, LearnMode learnMode, Metric measure, const std::string& folder) {
  const std::string base = folder + "/iris";
  // Working on a copy keeps files named after the base in the caller's folder, away from the
  // sample.
  std::filesystem::copy_file(SamplePath("iris.net"), base + ".net",
                             std::filesystem::copy_options::overwrite_existing);
  wb.settings.LEARN_MODE = learnMode;
  wb.settings.DistanceMeasure = measure;
  // Training needs the instances created first. A failed ASSERT returns from this helper only, so
  // the calling test carries on.
  ASSERT_TRUE(CreateInstances(wb, base).ok());
  ASSERT_TRUE(TrainInstances(wb, base).ok());
}

}  // namespace velk::testing
