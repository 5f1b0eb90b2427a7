// Row views, reshaping and the table's small operations.
#include "store/instance_table.h"

#include <algorithm>

namespace velk {

// The spans and flag references point into the table's vectors, so a view must not be used after a
// call that resizes or swaps them.
Instance InstanceTable::row(std::size_t k) {
  return Instance{std::span<double>(inputs(k), NumInputs), std::span<double>(radii(k), NumInputs),
                  std::span<double>(outputs(k), NumOutputs), activeFlags[k], processedFlags[k]};
}

void InstanceTable::Reshape(std::uint32_t numInputs, std::uint32_t numOutputs,
                            std::uint32_t numInstances) {
  // Widened first so that the products below are computed in size_t rather than in 32 bits.
  const std::size_t rows = numInstances;
  std::vector<double> newInputs(rows * numInputs, 0.0);
  std::vector<double> newRadii(rows * numInputs, 0.0);
  std::vector<double> newOutputs(rows * numOutputs, 0.0);
  // The last step that can throw. The swaps and assignments after it cannot fail, so running out
  // of memory leaves the old counts and value blocks in place.
  EnsureFlagRows(rows);
  inputValues.swap(newInputs);
  radiusValues.swap(newRadii);
  outputValues.swap(newOutputs);
  NumInputs = numInputs;
  NumOutputs = numOutputs;
  NumInstances = numInstances;
}

void InstanceTable::EnsureFlagRows(std::size_t rows) {
  if (activeFlags.size() < rows) activeFlags.resize(rows, 0);
  if (processedFlags.size() < rows) processedFlags.resize(rows, 0);
}

void ResetInstanceFlags(InstanceTable& table) {
  table.EnsureFlagRows(table.NumInstances);
  std::fill_n(table.activeFlags.begin(), table.NumInstances, 1);
  std::fill_n(table.processedFlags.begin(), table.NumInstances, 0);
}

void ReleaseInstances(InstanceTable& table) {
  // Swapping with an empty temporary gives the memory back, where clear() would keep the capacity.
  // Row pointers must not be used afterwards, even though NumInstances may still be above zero.
  std::vector<double>().swap(table.inputValues);
  std::vector<double>().swap(table.radiusValues);
  std::vector<double>().swap(table.outputValues);
}

std::uint32_t CountActive(const InstanceTable& table) {
  std::uint32_t count = 0;
  // The comparison adds 1 for any non-zero flag, whatever its value.
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) count += table.activeFlags[k] != 0;
  return count;
}

}  // namespace velk
