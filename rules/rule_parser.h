// The upper layer of the rule reader: a recursive-descent parser with one token
// of look-ahead that turns a rule text into VELK-2 rows, built aside from the
// instance table so that a text with an error adds nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Rows read from a rule text, in the table's row-major layout: row k's
/// inputs and radii are NumInputs values from k*NumInputs, its outputs
/// NumOutputs values from k*NumOutputs.
struct ParsedRules {
  std::uint32_t rows = 0;
  std::vector<double> inputs;
  std::vector<double> radii;
  std::vector<double> outputs;
};

/// Reads every rule of `text` for a table of wb's NumInputs and NumOutputs
/// whose new rows would start at wb's NumInstances; shows progress on bar 1
/// and changes nothing else of wb. On success `rules` holds the rows; on a
/// failure (a rule file error "Line %ld: %s", an index outside the table, a
/// full table, memory) `rules` is to be dropped.
Status ParseRules(Workbench& wb, std::string_view text, ParsedRules& rules);

}  // namespace velk
