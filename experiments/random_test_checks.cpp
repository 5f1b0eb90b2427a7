// The refusals a random test makes before it starts.
#include "experiments/random_test_checks.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "experiments/random_generator.h"
#include "learn/examples_ahead.h"
#include "store/file_names.h"
#include "store/named_instances.h"
#include "store/text_format.h"
#include "store/workbench.h"

namespace velk {
namespace {

// Folds only A to Z, so the result does not depend on the locale.
bool SameNameIgnoringCase(const std::string& a, const char* b) {
  std::size_t k = 0;
  for (; k < a.size() && b[k] != '\0'; ++k) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[k]) != lower(b[k])) return false;
  }
  // Both names must end together: for "Dummy.out2" against "Dummy.out" the loop stops at k = 9,
  // where only the second has ended.
  return k == a.size() && b[k] == '\0';
}

}  // namespace

std::uint32_t RandomTestRunCount(const ExperimentSettings& settings) {
  // The sign is tested before the cast: -1 would turn into 4294967295 runs.
  return settings.MAX_RUNS > 0 ? static_cast<std::uint32_t>(settings.MAX_RUNS) : 0;
}

double TrainingPartRows(std::uint32_t partitionSize, std::uint32_t poolCount) {
  // The size times 0.01 is rounded before the pool count comes in, so 29 % of 100 rows comes out
  // just below 29 and truncates to 28.
  return std::trunc((static_cast<double>(partitionSize) * 0.01) * static_cast<double>(poolCount));
}

Status CheckDrawReach(const std::string& dataFile, std::uint32_t partitionSize, std::uint32_t poolCount) {
  const double part = TrainingPartRows(partitionSize, poolCount);
  const std::uint32_t reach = DrawReach(poolCount);
  // A pool above 50000 rows has a reach of 28572, so 50 % of 60000 rows, 30000, is refused. An
  // empty pool passes with 0 against 0.
  if (part <= reach) return Status::Ok();
  return Status::Fail(
      Format("Can not random test \"%s\" at partition size %u %%: its training part of %.0f "
             "rows is larger than the %u of its %u rows that the random draw can pick.",
             dataFile.c_str(), partitionSize, part, reach, poolCount));
}

Status CheckRandomTestStart(const Workbench& wb, const std::string& dataBase, const std::string& reportFile,
                            RandomTestDataSet& dataSet) {
  const Settings& settings = wb.settings;
  if (settings.PartitionStep == 0) {
    return Status::Fail("Can not random test with a partition step of 0 %: the sizes would never advance.");
  }
  if (SameNameIgnoringCase(BareName(reportFile), "Dummy.out")) {
    return Status::Fail(
        Format("Can not write the random testing report to \"%s\": every run writes its test "
               "report to that file.",
               reportFile.c_str()));
  }
  // Only a regular file is read: a folder fails while it is read and a pipe
  // could wait for input forever.
  const std::string dataFile = DataSetFileName(dataBase);
  // With an error code the query reports trouble without throwing; a path it can not examine
  // counts as no regular file.
  std::error_code error;
  if (!std::filesystem::is_regular_file(dataFile, error)) {
    return Status::Fail(Format("Can not open the instance file \"%s\".", dataFile.c_str()));
  }
  // The data set is read into a workbench of its own, so a refusal leaves the table of `wb` alone.
  Workbench scratch;
  scratch.settings = settings;
  scratch.named.options = wb.named.options;
  // The data set's values are parsed on the training threads.
  const PooledPieces pieces(wb.training);
  scratch.pieceRunner = &pieces;
  if (Status s = CreateDataSet(scratch, dataBase); !s) return s;
  const std::uint32_t poolCount = scratch.table.NumInstances;
  for (std::uint32_t s = settings.PartitionStart; s <= settings.PartitionEnd; s += settings.PartitionStep) {
    if (Status check = CheckDrawReach(dataFile, s, poolCount); !check) return check;
    // Stops before s could pass the end or wrap: from 10 to 95 by 20 the last size is 90, as the 5
    // left are less than a step.
    if (settings.PartitionEnd - s < settings.PartitionStep) break;
  }
  // Moved out only after every size has passed, so a refusal leaves `dataSet` as it was.
  dataSet.rows = std::move(scratch.table);
  dataSet.schema = std::move(scratch.named.schema);
  dataSet.dropped = scratch.named.dropped;
  return Status::Ok();
}

}  // namespace velk
