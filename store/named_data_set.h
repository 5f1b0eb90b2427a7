// A data set read from a file that names its columns (CSV, ARFF): the
// attributes with their kinds and nominal values, and the rows as reals, a
// nominal value as its index and a missing value as NaN.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace velk {

enum class AttributeKind { Numeric, Nominal };

struct NamedAttribute {
  std::string name;
  AttributeKind kind = AttributeKind::Numeric;
  /// The nominal values in their order: declared (ARFF) or first seen (CSV).
  std::vector<std::string> values;

  bool operator==(const NamedAttribute&) const = default;
};

/// Longest field, name or line the named readers take; a longer one is refused.
inline constexpr std::size_t kMaxNamedFieldText = 65536;
/// Most attributes (columns) a named data file may have: as many inputs as
/// the table takes, and the class.
inline constexpr std::size_t kMaxNamedAttributes = 1025;
/// Most nominal values one attribute may have.
inline constexpr std::size_t kMaxNominalValues = 1024;

/// The value of a missing field.
inline constexpr double kMissingValue = std::numeric_limits<double>::quiet_NaN();
inline bool IsMissing(double value) { return std::isnan(value); }

struct NamedDataSet {
  std::string relation;
  std::vector<NamedAttribute> attributes;
  /// Row r's value of attribute a is values[r * attributes.size() + a].
  std::vector<double> values;
  /// The file line each row starts on, for messages.
  std::vector<long> lines;

  std::size_t rows() const { return lines.size(); }
  double at(std::size_t row, std::size_t attribute) const { return values[row * attributes.size() + attribute]; }
  /// The index of the attribute named exactly `name`, or -1.
  long Find(const std::string& name) const {
    for (std::size_t a = 0; a < attributes.size(); ++a) {
      if (attributes[a].name == name) return static_cast<long>(a);
    }
    return -1;
  }
};

}  // namespace velk
