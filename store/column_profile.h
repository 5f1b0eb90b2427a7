// What the user needs to choose a data set's class and the columns to leave
// out: each column's name, kind and how many distinct values it has, and
// whether every row has its own value (a likely identifier).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/named_data_set.h"

namespace velk {

struct ColumnProfile {
  std::string name;
  AttributeKind kind = AttributeKind::Numeric;
  std::size_t distinct = 0;  ///< distinct values present (missing ones not counted)
  std::size_t missing = 0;   ///< rows without a value
  /// More than a few rows, each with a value of its own that is a name or a
  /// whole number: a row number or a key rather than a measurement.
  bool likelyIdentifier = false;
};

std::vector<ColumnProfile> ProfileColumns(const NamedDataSet& data);

}  // namespace velk
