// The classes of a table's examples: each distinct output vector is one
// class, numbered in the order of its first row, with a short label.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/instance_table.h"

namespace velk {

struct ExampleClasses {
  std::vector<std::uint32_t> classOf;  ///< per row 0..NumInstances-1
  std::vector<std::string> labels;     ///< per class: its outputs, e.g. "0 1 0"
  std::vector<std::uint32_t> counts;   ///< rows per class
  /// Per class, the key of its colour: the class value's index when the
  /// table has a nominal class, else the rank of its outputs among the
  /// table's classes; the same class has the same colour in every view.
  std::vector<std::uint32_t> colourKeys;
};

/// Groups rows 0..NumInstances-1 by their output vectors; `name` (when
/// given) labels a class instead of its outputs.
/// `index` (when given) gives the class value's index that keys the colour.
ExampleClasses ClassesOf(const InstanceTable& table,
                         const std::function<std::string(const double* outputs)>& name = nullptr,
                         const std::function<long(const double* outputs)>& index = nullptr);

/// The label of an output vector: each value in shortest form, blank-separated.
std::string ClassLabel(const double* outputs, std::uint32_t numOutputs);

}  // namespace velk
