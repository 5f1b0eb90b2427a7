// Reading the names off the workbench's schema.
#include "shell/plot/table_names.h"

#include <algorithm>
#include <cmath>

namespace velk {

// Derives the names, units and class lookups that charts show from the workbench's schema. Each
// function gives an empty or null result when there is no schema or its input or output count
// differs from the table's, since its names would then land on the wrong columns. ClassNamerOf
// builds on ClassIndexerOf, and the functions they return hold copies, so they do not refer back
// to the workbench.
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
  // One output per class value: a class "colour" with red and blue gives "colour=red" and
  // "colour=blue". Otherwise every output carries the class's own name.
  if (wb.named.schema->outputs == OutputEncoding::OneHot && c.values.size() == wb.table.NumOutputs) {
    for (const std::string& value : c.values) names.push_back(c.name + "=" + value);
  } else {
    names.assign(wb.table.NumOutputs, c.name);
  }
  return names;
}

InputUnits InputUnitsOf(const Workbench& wb) {
  InputUnits units;
  if (!wb.named.schema || wb.named.schema->InputCount() != wb.table.NumInputs) return units;
  for (std::size_t j = 0; j < wb.table.NumInputs; ++j) {
    std::size_t value = 0;
    const SchemaAttribute& input = wb.named.schema->InputAttribute(j, value);
    // Other inputs, and those with a factor of 0, get offset 0 and factor 1, which leave a value
    // unchanged. An entry is added for each input so that indices match.
    const bool numeric = input.attribute.kind == AttributeKind::Numeric && input.factor != 0;
    units.offset.push_back(numeric ? input.offset : 0.0);
    units.factor.push_back(numeric ? input.factor : 1.0);
  }
  return units;
}

ClassIndexer ClassIndexerOf(const Workbench& wb) {
  if (!wb.named.schema || wb.named.schema->OutputCount() != wb.table.NumOutputs) return nullptr;
  const std::size_t count = wb.named.schema->classAttribute.values.size();
  if (count == 0) return nullptr;
  const std::uint32_t width = wb.table.NumOutputs;
  if (wb.named.schema->outputs == OutputEncoding::OneHot) {
    return [count, width](const double* outputs) -> long {
      // The largest output decides, and the first one on a tie: 0.1, 0.7, 0.2 gives 1, and 0.5,
      // 0.5 gives 0.
      const auto at = static_cast<std::size_t>(std::max_element(outputs, outputs + width) - outputs);
      return at < count ? static_cast<long>(at) : -1;
    };
  }
  return [count](const double* outputs) -> long {
    const double index = std::round(outputs[0]);
    // The range is tested before the cast. With 3 classes, 1.6 gives 2, while 2.6 rounds to 3 and
    // gives -1; a NaN fails the test and gives -1 too.
    return index >= 0 && index < static_cast<double>(count) ? static_cast<long>(index) : -1;
  };
}

ClassNamer ClassNamerOf(const Workbench& wb) {
  const ClassIndexer indexOf = ClassIndexerOf(wb);
  if (!indexOf) return nullptr;
  const std::vector<std::string> values = wb.named.schema->classAttribute.values;
  return [values, indexOf](const double* outputs) -> std::string {
    const long index = indexOf(outputs);
    return index >= 0 ? values[static_cast<std::size_t>(index)] : std::string();
  };
}

}  // namespace velk
