// The one in-memory store of instances. Row vectors live in three contiguous
// row-major blocks (inputs, radii, outputs) so the learning loops stream
// through memory; the row flags are arrays that only ever grow, because some
// loads keep the `processed` flags of earlier rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velk {

/// A view of one row of the table.
struct Instance {
  std::span<double> inputs;
  std::span<double> radii;
  std::span<double> outputs;
  int& active;
  int& processed;
};

struct InstanceTable {
  std::uint32_t NumInputs = 0;
  std::uint32_t NumOutputs = 0;
  std::uint32_t NumInstances = 0;

  // Row k's inputs are inputValues[k*NumInputs, (k+1)*NumInputs); likewise
  // radii (NumInputs per row) and outputs (NumOutputs per row).
  std::vector<double> inputValues;
  std::vector<double> radiusValues;
  std::vector<double> outputValues;
  // Per-row flags, at least NumInstances entries; never shrunk by a load.
  std::vector<int> activeFlags;
  std::vector<int> processedFlags;

  double* inputs(std::size_t k) { return inputValues.data() + k * NumInputs; }
  const double* inputs(std::size_t k) const { return inputValues.data() + k * NumInputs; }
  double* radii(std::size_t k) { return radiusValues.data() + k * NumInputs; }
  const double* radii(std::size_t k) const { return radiusValues.data() + k * NumInputs; }
  double* outputs(std::size_t k) { return outputValues.data() + k * NumOutputs; }
  const double* outputs(std::size_t k) const { return outputValues.data() + k * NumOutputs; }
  int& active(std::size_t k) { return activeFlags[k]; }
  int active(std::size_t k) const { return activeFlags[k]; }
  int& processed(std::size_t k) { return processedFlags[k]; }
  int processed(std::size_t k) const { return processedFlags[k]; }

  /// Row k as spans, for code that prefers the record view.
  Instance row(std::size_t k);

  /// Sets the three counts and sizes the value blocks for them, zero-filled.
  /// Flags of rows below the old flag size are kept; new ones start at 0.
  /// Throws std::bad_alloc when memory runs out.
  void Reshape(std::uint32_t numInputs, std::uint32_t numOutputs, std::uint32_t numInstances);

  /// Makes sure the flag arrays cover `rows` rows (new entries 0).
  void EnsureFlagRows(std::size_t rows);
};

/// Every row 0..NumInstances-1 becomes active and unprocessed.
void ResetInstanceFlags(InstanceTable& table);

/// Releases the row vectors (at shut-down). Counts and flags stay as they are.
void ReleaseInstances(InstanceTable& table);

/// Number of rows among 0..NumInstances-1 whose `active` flag is set.
std::uint32_t CountActive(const InstanceTable& table);

}  // namespace velk
