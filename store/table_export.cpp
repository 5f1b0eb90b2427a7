// Export: rows back to attribute values, then the CSV or ARFF writer.
#include "store/table_export.h"

#include <cfloat>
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
  if (index >= 0.0 && index < static_cast<double>(attribute.values.size()) && index == std::floor(index)) return index;
  return kMissingValue;
}

std::string ClassLabel(const DataSchema& schema, const double* outputs) {
  const double value = ClassValue(schema, outputs);
  if (IsMissing(value)) return schema.OneHotClass() ? std::string("?") : RealText(outputs[0]);
  if (schema.classAttribute.kind == AttributeKind::Numeric) return RealText(value);
  return schema.classAttribute.values[static_cast<std::size_t>(value)];
}

double ExportedValue(const SchemaAttribute& input, double scaled) {
  if (input.offset == 0.0 && input.factor == 1.0) return static_cast<float>(scaled);
  const double original = OriginalValue(input, scaled);
  // The table holds the scaled value to half a single-precision unit; the
  // shortest decimal within that much (in original units) is what was read.
  const double error = (std::fabs(scaled) * 0x1p-24 + 0x1p-149) * input.factor + std::fabs(original) * 0x1p-50;
  for (int digits = 1; digits <= 9; ++digits) {
    const std::optional<float> shown = ParseReal(Format("%.*g", digits, original));
    if (shown && std::isfinite(*shown) && std::fabs(*shown - original) <= error) return *shown;
  }
  return std::fabs(original) <= FLT_MAX ? static_cast<float>(original) : kMissingValue;
}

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
