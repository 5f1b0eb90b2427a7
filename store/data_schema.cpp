// Input and output counts and names of a schema, and the words of its choices.
#include "store/data_schema.h"

namespace velk {

// Maps between a schema's attributes and the table's numbered columns, and between its choices and
// their words. Columns follow the order of inputs, one for a numeric attribute and one per value
// for a nominal one; InputCount and InputAttribute must agree on these widths. The Parse functions
// read back the words that the Word functions give.
std::size_t DataSchema::InputCount() const {
  std::size_t count = 0;
  for (const SchemaAttribute& input : inputs) {
    count += input.attribute.kind == AttributeKind::Nominal ? input.attribute.values.size() : 1;
  }
  return count;
}

std::size_t DataSchema::OutputCount() const {
  return OneHotClass() ? classAttribute.values.size() : 1;
}

// Takes each attribute's width off j until j falls inside one. With numeric age and nominal colour
// {red, green, blue}, j = 2 becomes 1 after age, so value is 1 and InputName gives colour=green.
// The list of inputs must not be empty.
const SchemaAttribute& DataSchema::InputAttribute(std::size_t j, std::size_t& value) const {
  for (const SchemaAttribute& input : inputs) {
    const std::size_t width = input.attribute.kind == AttributeKind::Nominal ? input.attribute.values.size() : 1;
    if (j < width) {
      value = j;
      return input;
    }
    j -= width;
  }
  // A j past the last input ends here, with the last attribute and value 0.
  value = 0;
  return inputs.back();
}

std::string DataSchema::InputName(std::size_t j) const {
  std::size_t value = 0;
  const SchemaAttribute& input = InputAttribute(j, value);
  if (input.attribute.kind == AttributeKind::Numeric) return input.attribute.name;
  return input.attribute.name + "=" + input.attribute.values[value];
}

const char* EncodingWord(OutputEncoding encoding) { return encoding == OutputEncoding::OneHot ? "onehot" : "index"; }

const char* ScalingWord(ScalingKind kind) {
  switch (kind) {
    case ScalingKind::MinMax: return "minmax";
    case ScalingKind::ZScore: return "zscore";
    case ScalingKind::None: break;
  }
  return "none";
}

const char* MissingWord(MissingValues missing) { return missing == MissingValues::Drop ? "drop" : "refuse"; }

// Words must match exactly; an unknown one returns false and leaves the choice as it was.
bool ParseEncodingWord(const std::string& word, OutputEncoding& encoding) {
  if (word == "index") encoding = OutputEncoding::Index;
  else if (word == "onehot") encoding = OutputEncoding::OneHot;
  else return false;
  return true;
}

bool ParseScalingWord(const std::string& word, ScalingKind& kind) {
  if (word == "none") kind = ScalingKind::None;
  else if (word == "minmax") kind = ScalingKind::MinMax;
  else if (word == "zscore") kind = ScalingKind::ZScore;
  else return false;
  return true;
}

bool ParseMissingWord(const std::string& word, MissingValues& missing) {
  if (word == "refuse") missing = MissingValues::Refuse;
  else if (word == "drop") missing = MissingValues::Drop;
  else return false;
  return true;
}

}  // namespace velk
