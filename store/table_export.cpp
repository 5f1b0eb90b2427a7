// Export: rows back to attribute values, then the CSV or ARFF writer.
#include "store/table_export.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <fstream>

#include "store/atomic_file.h"
#include "store/data_file_kind.h"
#include "store/field_reader.h"
#include "store/input_scaling.h"
#include "store/named_data_writer.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The index of a nominal value the outputs or one-hot inputs hold, or missing.
double OneHotValue(const double* values, std::size_t count) {
  // The first value that is exactly 1.0 wins: 0, 1, 0 gives index 1. With no such value the result
  // is missing.
  for (std::size_t v = 0; v < count; ++v) {
    if (values[v] == 1.0) return static_cast<double>(v);
  }
  return kMissingValue;
}

}  // namespace

double ClassValue(const DataSchema& schema, const double* outputs) {
  const NamedAttribute& attribute = schema.classAttribute;
  if (attribute.kind == AttributeKind::Numeric) return static_cast<float>(outputs[0]);
  if (schema.OneHotClass()) return OneHotValue(outputs, schema.OutputCount());
  const double index = outputs[0];
  // Only a whole number within the list of values passes, which ClassLabel relies on when it
  // indexes that list. With 3 values, 2.0 is accepted while 3.0, 1.5, -1.0 and NaN come out as
  // missing.
  if (index >= 0.0 && index < static_cast<double>(attribute.values.size()) && index == std::floor(index)) return index;
  return kMissingValue;
}

std::string ClassLabel(const DataSchema& schema, const double* outputs) {
  const double value = ClassValue(schema, outputs);
  // Outputs that name no class still get a text: a single output is shown as its number, but a
  // one-hot row has no one number to show.
  if (IsMissing(value)) return schema.OneHotClass() ? std::string("?") : RealText(outputs[0]);
  if (schema.classAttribute.kind == AttributeKind::Numeric) return RealText(value);
  return schema.classAttribute.values[static_cast<std::size_t>(value)];
}

namespace {

// `value` rounded to `digits` significant decimals as "%.*g" rounds it, read
// back as the data file's reader reads it.
std::optional<float> ShownWith(double value, int digits) {
  char text[48];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  return ParseReal(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
}

// The nine significant decimals of a finite value, from which the shorter
// roundings follow without printing the value again: rounding the nine
// digits at an earlier place rounds the value itself the same way, except
// where they end in a tie (a 5 and then zeros), which the value may lie
// either side of.
class NineDigits {
 public:
  explicit NineDigits(double value) {
    char text[48];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 8);
    const char* p = text;
    negative_ = *p == '-';
    if (negative_) ++p;
    digits_[0] = *p++;
    ++p;  // the point
    for (int k = 1; k < 9; ++k) digits_[k] = *p++;
    ++p;  // 'e'
    if (*p == '+') ++p;
    std::from_chars(p, written.ptr, exponent_);
  }

  /// The rounding to `digits` (1 to 9) significant decimals, read back;
  /// where the nine digits can not tell, the value is printed again.
  std::optional<float> Shown(double value, int digits) const {
    if (digits < 9 && digits_[digits] == '5' && std::all_of(digits_ + digits + 1, digits_ + 9, [](char c) { return c == '0'; })) {
      return ShownWith(value, digits);
    }
    char kept[9];
    std::copy_n(digits_, digits, kept);
    int exponent = exponent_;
    if (digits < 9 && digits_[digits] >= '5') {
      int k = digits - 1;
      for (; k >= 0 && kept[k] == '9'; --k) kept[k] = '0';
      if (k >= 0) {
        ++kept[k];
      } else {
        kept[0] = '1';
        ++exponent;
      }
    }
    char text[32];
    char* out = text;
    if (negative_) *out++ = '-';
    *out++ = kept[0];
    if (digits > 1) {
      *out++ = '.';
      out = std::copy_n(kept + 1, digits - 1, out);
    }
    *out++ = 'e';
    out = std::to_chars(out, text + sizeof text, exponent).ptr;
    return ParseReal(std::string_view(text, static_cast<std::size_t>(out - text)));
  }

 private:
  bool negative_ = false;
  char digits_[9] = {};
  int exponent_ = 0;
};

}  // namespace

double ExportedValue(const SchemaAttribute& input, double scaled) {
  if (input.offset == 0.0 && input.factor == 1.0) return static_cast<float>(scaled);
  const double original = OriginalValue(input, scaled);
  // The table holds the scaled value to half a single-precision unit; the
  // shortest decimal within that much (in original units) is what was read.
  const double error = (std::fabs(scaled) * 0x1p-24 + 0x1p-149) * input.factor + std::fabs(original) * 0x1p-50;
  if (std::isfinite(original)) {
    const NineDigits nine(original);
    for (int digits = 1; digits <= 9; ++digits) {
      const std::optional<float> shown = nine.Shown(original, digits);
      if (shown && std::isfinite(*shown) && std::fabs(*shown - original) <= error) return *shown;
    }
  } else {
    for (int digits = 1; digits <= 9; ++digits) {
      const std::optional<float> shown = ShownWith(original, digits);
      if (shown && std::isfinite(*shown) && std::fabs(*shown - original) <= error) return *shown;
    }
  }
  return std::fabs(original) <= FLT_MAX ? static_cast<float>(original) : kMissingValue;
}

// Each row's values are appended to one flat list in the order of the attributes, inputs first and
// class or outputs last, so both halves of this function must keep the same order.
NamedDataSet TableAsNamedData(const InstanceTable& table, const DataSchema* schema) {
  NamedDataSet data;
  if (!schema) {
    data.relation = "instances";
    for (std::uint32_t j = 0; j < table.NumInputs; ++j) data.attributes.push_back({Format("Feature_%u", j), {}, {}});
    for (std::uint32_t o = 0; o < table.NumOutputs; ++o) data.attributes.push_back({Format("Output_%u", o), {}, {}});
  } else {
    data.relation = schema->relation;
    for (const SchemaAttribute& input : schema->inputs) data.attributes.push_back(input.attribute);
    data.attributes.push_back(schema->classAttribute);
  }
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    const double* inputs = table.inputs(k);
    const double* outputs = table.outputs(k);
    if (!schema) {
      for (std::uint32_t j = 0; j < table.NumInputs; ++j) data.values.push_back(static_cast<float>(inputs[j]));
      for (std::uint32_t o = 0; o < table.NumOutputs; ++o) data.values.push_back(static_cast<float>(outputs[o]));
    } else {
      // `j` is the table column, which runs ahead of the attributes: a numeric input takes one
      // column, a nominal one as many as it has values. Numeric, nominal of 3, numeric use columns
      // 0, 1 to 3 and 4.
      std::size_t j = 0;
      for (const SchemaAttribute& input : schema->inputs) {
        if (input.attribute.kind == AttributeKind::Nominal) {
          data.values.push_back(OneHotValue(inputs + j, input.attribute.values.size()));
          j += input.attribute.values.size();
        } else {
          data.values.push_back(ExportedValue(input, inputs[j++]));
        }
      }
      data.values.push_back(ClassValue(*schema, outputs));
    }
    // Rows are numbered from 1.
    data.lines.push_back(static_cast<long>(k) + 1);
  }
  return data;
}

Status ExportTable(const InstanceTable& table, const DataSchema* schema, const std::string& path) {
  const DataFileKind kind = DataFileKindOf(path);
  if (kind == DataFileKind::Native) {
    return Status::Fail(Format("Can not export to \"%s\": the file name must end in .csv or .arff.", path.c_str()));
  }
  const NamedDataSet data = TableAsNamedData(table, schema);
  const char* what = kind == DataFileKind::Arff ? "ARFF file" : "CSV file";
  return WriteFileAtomically(path, what, [&](std::ostream& out) {
    if (kind == DataFileKind::Arff ? WriteArff(out, data) : WriteCsv(out, data)) return Status::Ok();
    return FileWriteFailed(FileWriteFailure::CannotWrite, what, path);
  });
}

}  // namespace velk
