// Reading the names off the workbench's schema.
#include "shell/qt/plot/table_names.h"

#include <algorithm>
#include <cmath>

namespace velk {

// Supplies display names for the table's inputs, outputs and classes from the workbench's schema.
// Each function first checks that the schema's column count matches the table's, and otherwise
// returns no names, so labels never land on the wrong columns.
std::vector<std::string> InputNames(const Workbench& wb) {
  std::vector<std::string> names;
  if (!wb.named.schema || wb.named.schema->InputCount() != wb.table.NumInputs) return names;
  for (std::size_t j = 0; j < wb.table.NumInputs; ++j) names.push_back(wb.named.schema->InputName(j));
  return names;
}

std::vector<std::string> OutputNames(const Workbench& wb) {
  std::vector<std::string> names;
  if (!wb.named.schema || wb.named.schema->OutputCount() != wb.table.NumOutputs) return names;
  const NamedAttribute& c = wb.named.schema->classAttribute;
  // One-hot outputs get a name per class value: attribute "colour" with red and blue gives
  // "colour=red" and "colour=blue". Otherwise every output carries the attribute's name.
  if (wb.named.schema->outputs == OutputEncoding::OneHot && c.values.size() == wb.table.NumOutputs) {
    for (const std::string& value : c.values) names.push_back(c.name + "=" + value);
  } else {
    names.assign(wb.table.NumOutputs, c.name);
  }
  return names;
}

ClassNamer ClassNamerOf(const Workbench& wb) {
  if (!wb.named.schema || wb.named.schema->OutputCount() != wb.table.NumOutputs) return nullptr;
  // Copied so that the returned function does not depend on the workbench staying alive or
  // unchanged.
  const std::vector<std::string> values = wb.named.schema->classAttribute.values;
  if (values.empty()) return nullptr;
  const std::uint32_t width = wb.table.NumOutputs;
  if (wb.named.schema->outputs == OutputEncoding::OneHot) {
    return [values, width](const double* outputs) -> std::string {
      // The largest output decides, the first one on a tie: 0.2, 0.7, 0.1 gives value 1.
      const auto at = static_cast<std::size_t>(std::max_element(outputs, outputs + width) - outputs);
      return at < values.size() ? values[at] : std::string();
    };
  }
  return [values](const double* outputs) -> std::string {
    const double index = std::round(outputs[0]);
    // The first output is a class index, rounded: 1.4 names value 1. The range is tested before
    // the cast, so a negative, too large or NaN output gives an empty name.
    return index >= 0 && index < static_cast<double>(values.size()) ? values[static_cast<std::size_t>(index)]
                                                                    : std::string();
  };
}

}  // namespace velk
