// One sort per column.
#include "store/column_profile.h"

#include <algorithm>
#include <cmath>

namespace velk {

std::vector<ColumnProfile> ProfileColumns(const NamedDataSet& data) {
  std::vector<ColumnProfile> columns;
  std::vector<double> values;
  const std::size_t rows = data.rows();
  for (std::size_t a = 0; a < data.attributes.size(); ++a) {
    ColumnProfile p;
    p.name = data.attributes[a].name;
    p.kind = data.attributes[a].kind;
    values.clear();
    for (std::size_t r = 0; r < rows; ++r) {
      const double v = data.at(r, a);
      if (IsMissing(v)) {
        ++p.missing;
      } else {
        values.push_back(v);
      }
    }
    const bool whole = std::all_of(values.begin(), values.end(), [](double v) { return v == std::floor(v); });
    std::sort(values.begin(), values.end());
    p.distinct = static_cast<std::size_t>(std::unique(values.begin(), values.end()) - values.begin());
    // Ten rows are too few to tell a key from a measurement; a column of
    // fractions, each its own, is a measurement (a key is a name or a whole number).
    p.likelyIdentifier = rows >= 10 && p.missing == 0 && p.distinct == rows &&
                         (p.kind == AttributeKind::Nominal || whole);
    columns.push_back(std::move(p));
  }
  return columns;
}

}  // namespace velk
