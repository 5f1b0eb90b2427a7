// The test part of a random-test run, pN.tes: "NTestPatterns N", then every
// pool row not drawn for training, in pool order, each value "%6.4f" (four
// decimals in a field of at least six characters), written without going
// through printf for speed.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace velk {

/// Rows held as row-major blocks of inputs and outputs.
struct RowBlocks {
  const std::vector<double>& inputs;
  const std::vector<double>& outputs;
  std::uint32_t count = 0;
  std::uint32_t numInputs = 0;
  std::uint32_t numOutputs = 0;
};

/// Writes the rows of `pool` whose `taken` entry is 0: inputs one blank
/// apart, two blanks, outputs likewise.
void WriteTestPart(std::ostream& out, const RowBlocks& pool, const std::vector<int>& taken);

/// Appends `value` to `line` exactly as printf's "%6.4f" writes it.
void AppendTestValue(std::string& line, double value);

}  // namespace velk
