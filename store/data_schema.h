// What a table built from a named data file knows about its columns: the
// attributes behind its inputs, the class behind its outputs, and the
// scaling learnt on the training data. Kept in the Workbench and saved
// beside the model, so later files are read and shown the same way.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/named_data_set.h"

namespace velk {

/// How a nominal class becomes outputs.
enum class OutputEncoding {
  Index,   ///< one output holding the class's index
  OneHot,  ///< one output per class, 1 for the class and 0 for the others
};

/// What to do with a row that lacks a value.
enum class MissingValues { Refuse, Drop };

/// How numeric inputs are scaled before the table takes them.
enum class ScalingKind {
  None,
  MinMax,  ///< (x - minimum) / (maximum - minimum): the training data in [0, 1]
  ZScore,  ///< (x - mean) / standard deviation
};

/// The choices the user makes for reading named data (`class`, `outputs`,
/// `missing`, `scale`, `ignore`); an empty className means the last attribute.
struct DataOptions {
  std::string className;
  /// Columns of a data set that become no input (an identifier, a note).
  std::vector<std::string> ignore;
  OutputEncoding outputs = OutputEncoding::Index;
  MissingValues missing = MissingValues::Refuse;
  ScalingKind scale = ScalingKind::MinMax;

  bool operator==(const DataOptions&) const = default;
};

/// One input attribute with the scaling of its values: the table holds
/// (x - offset) / factor. A nominal attribute gives one input per value, 1
/// or 0, never scaled.
struct SchemaAttribute {
  NamedAttribute attribute;
  double offset = 0.0;
  double factor = 1.0;

  bool operator==(const SchemaAttribute&) const = default;
};

struct DataSchema {
  std::string relation;
  std::vector<SchemaAttribute> inputs;  ///< in the order of the table's inputs
  NamedAttribute classAttribute;
  OutputEncoding outputs = OutputEncoding::Index;
  ScalingKind scaling = ScalingKind::None;

  bool operator==(const DataSchema&) const = default;

  /// Number of table inputs the attributes give.
  std::size_t InputCount() const;
  /// Number of table outputs the class gives.
  std::size_t OutputCount() const;
  /// Whether the class is nominal with one output per value.
  bool OneHotClass() const { return classAttribute.kind == AttributeKind::Nominal && outputs == OutputEncoding::OneHot; }
  /// The name of table input j: the attribute's, or "attribute=value".
  std::string InputName(std::size_t j) const;
  /// The attribute behind table input j and, for a nominal one, the value's index.
  const SchemaAttribute& InputAttribute(std::size_t j, std::size_t& value) const;
};

/// The words the commands and the schema file use for the choices.
const char* EncodingWord(OutputEncoding encoding);
const char* ScalingWord(ScalingKind kind);
const char* MissingWord(MissingValues missing);
bool ParseEncodingWord(const std::string& word, OutputEncoding& encoding);
bool ParseScalingWord(const std::string& word, ScalingKind& kind);
bool ParseMissingWord(const std::string& word, MissingValues& missing);

}  // namespace velk
