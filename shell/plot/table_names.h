// The names a table's columns and classes are shown with: those of the
// schema of a table read from CSV or ARFF, and none for an instance file
// (the views then say x1.., y1.. and the output values).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/workbench.h"

namespace velk {

/// One name per input; empty when the table has no schema.
std::vector<std::string> InputNames(const Workbench& wb);
/// One name per output; empty when the table has no schema.
std::vector<std::string> OutputNames(const Workbench& wb);

/// How to show a table input in the file's own units: the table holds
/// (x - offset) / factor; without a schema every input is shown as held.
struct InputUnits {
  std::vector<double> offset, factor;  ///< per table input; empty: none

  bool empty() const { return offset.empty(); }
  /// Table value `v` of input `j` in the file's units.
  double Shown(std::uint32_t j, double v) const { return j < offset.size() ? offset[j] + v * factor[j] : v; }
  /// A value in the file's units back in table units.
  double Held(std::uint32_t j, double x) const { return j < offset.size() ? (x - offset[j]) / factor[j] : x; }
};
/// The units of the schema's inputs; none without a schema.
InputUnits InputUnitsOf(const Workbench& wb);

/// Names a row's class from its outputs; empty when it has no name.
using ClassNamer = std::function<std::string(const double* outputs)>;
/// The class names of the schema's class attribute; null without a schema.
ClassNamer ClassNamerOf(const Workbench& wb);

/// The index of a row's class among the class attribute's values (-1: none),
/// which keys its colour in every view; null without a nominal class.
using ClassIndexer = std::function<long(const double* outputs)>;
ClassIndexer ClassIndexerOf(const Workbench& wb);

}  // namespace velk
