// The conversion from named data to table rows, for training data and for
// the files tested or classified against it.
#include "store/named_table.h"

#include <algorithm>

#include <charconv>
#include <new>

#include "store/capacity.h"
#include "store/input_scaling.h"
#include "store/row_allocation.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Writes the outputs of class value `value` (an index for a nominal class).
void ClassOutputs(const DataSchema& schema, double value, double* outputs) {
  // A one-hot class turns its index into a position: index 2 with three outputs gives 0, 0, 1.
  // Otherwise the single output takes the value itself.
  if (schema.OneHotClass()) {
    for (std::size_t o = 0; o < schema.OutputCount(); ++o) outputs[o] = 0.0;
    outputs[static_cast<std::size_t>(value)] = 1.0;
  } else {
    outputs[0] = value;
  }
}

// The row's inputs for the schema; `columns[i]` is the file's column of
// schema input i. Fails naming the value when scaling takes it out of range.
Status RowInputs(const NamedDataSet& data, std::size_t row, const DataSchema& schema,
                 const std::vector<std::size_t>& columns, const std::vector<std::vector<long>>& valueMaps,
                 const std::string& fileName, double* inputs) {
  // `j` runs over table inputs while `i` runs over schema inputs. They drift apart because a
  // nominal input fills one slot per value: a nominal input with three values followed by a
  // numeric one uses slots 0 to 2 and then 3.
  std::size_t j = 0;
  for (std::size_t i = 0; i < schema.inputs.size(); ++i) {
    const SchemaAttribute& input = schema.inputs[i];
    const double x = data.at(row, columns[i]);
    if (input.attribute.kind == AttributeKind::Nominal) {
      // `x` is an index into the file's own value list, and the map turns it into the schema's
      // index. The cast needs a value that is not NaN, so callers sort out rows with missing
      // values first.
      const long value = valueMaps[i][static_cast<std::size_t>(x)];
      // Writes 1 at the mapped position and 0 elsewhere: mapped value 1 of three gives 0, 1, 0. A
      // mapped value of -1 would match no position, so MatchNamedExamples refuses such rows before
      // calling.
      for (std::size_t v = 0; v < input.attribute.values.size(); ++v) inputs[j++] = v == static_cast<std::size_t>(value);
      continue;
    }
    if (!ScaleValue(input, x, inputs[j++])) {
      return Status::Fail(Format("The file \"%s\" holds %g for \"%s\" on line %ld, which scaling takes beyond the "
                                 "range of a real.",
                                 fileName.c_str(), x, input.attribute.name.c_str(), data.lines[row]));
    }
  }
  return Status::Ok();
}

// The first attribute among `columns` whose value is missing in `row`, or -1.
long MissingColumn(const NamedDataSet& data, std::size_t row, const std::vector<std::size_t>& columns) {
  // Order matters for the message: with several values missing, the first one in `columns` is the
  // one reported.
  for (std::size_t c : columns) {
    if (IsMissing(data.at(row, c))) return static_cast<long>(c);
  }
  return -1;
}

Status RefuseMissing(const NamedDataSet& data, std::size_t row, long column, const std::string& fileName) {
  return Status::Fail(Format("The file \"%s\" has no value for \"%s\" on line %ld.", fileName.c_str(),
                             data.attributes[static_cast<std::size_t>(column)].name.c_str(), data.lines[row]));
}

/// The names of a data set's columns, quoted and comma-separated, for messages.
std::string ColumnList(const NamedDataSet& data) {
  std::string list;
  for (const NamedAttribute& a : data.attributes) {
    // Testing the list for being empty is enough to place the commas, because even an empty name
    // adds its two quotes.
    if (!list.empty()) list += ", ";
    list += "\"" + a.name + "\"";
  }
  return list;
}

}  // namespace

// Works in stages: pick the class and input columns, check the capacities, select the rows, learn
// the scaling, then fill the table. `table` and `schema` are assigned only at the end, so a
// failure leaves them alone; `dropped` is reset at once and counts along the way, so it means
// something only on success.
Status BuildNamedTable(const NamedDataSet& data, const std::string& fileName, const DataOptions& options,
                       RowAllocation& rowAllocation, InstanceTable& table, DataSchema& schema, std::size_t& dropped) {
  dropped = 0;
  if (data.attributes.empty()) return Status::Fail(Format("The file \"%s\" has no columns.", fileName.c_str()));
  // With no class named the last column is taken, so five columns make column 4 the class. A name
  // that is not found gives -1 and is refused below.
  const long classColumn = options.className.empty() ? static_cast<long>(data.attributes.size() - 1)
                                                     : data.Find(options.className);
  if (classColumn < 0) {
    return Status::Fail(Format("The file \"%s\" has no attribute \"%s\" to be the class; its columns are %s.",
                               fileName.c_str(), options.className.c_str(), ColumnList(data).c_str()));
  }
  for (const std::string& name : options.ignore) {
    if (data.Find(name) < 0) {
      return Status::Fail(Format("The file \"%s\" has no column \"%s\" to ignore; its columns are %s.",
                                 fileName.c_str(), name.c_str(), ColumnList(data).c_str()));
    }
  }
  DataSchema fresh;
  fresh.relation = data.relation;
  fresh.classAttribute = data.attributes[static_cast<std::size_t>(classColumn)];
  fresh.outputs = options.outputs;
  fresh.scaling = options.scale;
  std::vector<std::size_t> columns;
  for (std::size_t a = 0; a < data.attributes.size(); ++a) {
    // Tested before the ignore list, so a class column that is also listed there stays the class.
    if (static_cast<long>(a) == classColumn) continue;
    if (std::find(options.ignore.begin(), options.ignore.end(), data.attributes[a].name) != options.ignore.end()) {
      continue;
    }
    fresh.inputs.push_back(SchemaAttribute{data.attributes[a], 0.0, 1.0});
    // Kept in step with fresh.inputs: columns[i] is the file column behind input i. Skipped
    // columns make the two numberings differ; with the class in column 0, input 0 comes from
    // column 1.
    columns.push_back(a);
  }
  // Counted in table inputs, after nominal values are spread out, so a file with few columns can
  // still exceed the limit.
  if (fresh.InputCount() > kInputCapacity) {
    return Status::Fail(Format("The file \"%s\" gives %zu inputs; at most %u are allowed.", fileName.c_str(),
                               fresh.InputCount(), kInputCapacity));
  }
  if (fresh.OutputCount() > kOutputCapacity) {
    return Status::Fail(Format("The file \"%s\" gives %zu outputs; at most %u are allowed.", fileName.c_str(),
                               fresh.OutputCount(), kOutputCapacity));
  }

  std::vector<std::size_t> rows;
  // The class is checked along with the inputs. Ignored columns are not in the list, so a gap in
  // one of them neither drops nor refuses a row.
  std::vector<std::size_t> checked = columns;
  checked.push_back(static_cast<std::size_t>(classColumn));
  for (std::size_t r = 0; r < data.rows(); ++r) {
    const long lacking = MissingColumn(data, r, checked);
    if (lacking < 0) {
      rows.push_back(r);
    } else if (options.missing == MissingValues::Drop) {
      ++dropped;
    } else {
      return RefuseMissing(data, r, lacking, fileName);
    }
  }
  std::vector<double> column;
  for (std::size_t i = 0; i < fresh.inputs.size(); ++i) {
    column.clear();
    // Scaling is learned from the kept rows only; a row dropped for a missing value has no
    // influence on it, and no NaN gets into the column.
    for (std::size_t r : rows) column.push_back(data.at(r, columns[i]));
    LearnScaling(options.scale, column, fresh.inputs[i]);
  }

  // Nominal inputs of the training data map to themselves.
  std::vector<std::vector<long>> valueMaps(fresh.inputs.size());
  // The identity maps let RowInputs serve training data and matched files alike. A numeric input
  // without values gets an empty map, which RowInputs does not look at.
  for (std::size_t i = 0; i < fresh.inputs.size(); ++i) {
    for (std::size_t v = 0; v < fresh.inputs[i].attribute.values.size(); ++v) valueMaps[i].push_back(static_cast<long>(v));
  }
  InstanceTable built;
  built.NumInputs = static_cast<std::uint32_t>(fresh.InputCount());
  built.NumOutputs = static_cast<std::uint32_t>(fresh.OutputCount());
  for (std::size_t r : rows) {
    // The index of the row about to be added, taken before the count goes up.
    const std::size_t k = built.NumInstances;
    const char* vector = "inputs";
    try {
      AppendRowValues(rowAllocation, built.inputValues, built.NumInputs);
      vector = "radii";
      AppendRowValues(rowAllocation, built.radiusValues, built.NumInputs);
      vector = "outputs";
      AppendRowValues(rowAllocation, built.outputValues, built.NumOutputs);
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory(Format("Out of Memory when loading Instances (%s).", vector));
    }
    // Raised only once all three vectors hold the new row, and before the row pointers are asked
    // for.
    built.NumInstances += 1;
    if (Status s = RowInputs(data, r, fresh, columns, valueMaps, fileName, built.inputs(k)); !s) return s;
    ClassOutputs(fresh, data.at(r, static_cast<std::size_t>(classColumn)), built.outputs(k));
  }
  table = std::move(built);
  schema = std::move(fresh);
  return Status::Ok();
}

// First ties each schema input, and the class if present, to a file column by name, so column
// order in the file does not matter and extra columns are passed over. Then it converts row by row
// into a local result, which is handed over only when the last row has passed. `dropped` is reset
// at the start and may already have counted rows when a failure is returned.
Status MatchNamedExamples(const NamedDataSet& data, const std::string& fileName, const char* kind,
                          const DataSchema& schema, MissingValues missing, bool needClass, NamedExamples& examples,
                          std::size_t& dropped) {
  dropped = 0;
  std::vector<std::size_t> columns;
  std::vector<std::vector<long>> valueMaps;
  // Maps a nominal column of the file to the schema's values by name; a
  // value the schema lacks maps to -1 and is refused where it occurs.
  auto match = [&](const NamedAttribute& wanted, std::size_t& column, std::vector<long>& map) -> Status {
    const long found = data.Find(wanted.name);
    if (found < 0) {
      return Status::Fail(Format("The %s \"%s\" has no column \"%s\".", kind, fileName.c_str(), wanted.name.c_str()));
    }
    column = static_cast<std::size_t>(found);
    const NamedAttribute& got = data.attributes[column];
    bool anyValue = false;
    // A column with no value at all gives no evidence of its kind, so a kind that differs from the
    // schema's is refused only when at least one value is present.
    for (std::size_t r = 0; r < data.rows() && !anyValue; ++r) anyValue = !IsMissing(data.at(r, column));
    if (got.kind != wanted.kind && anyValue) {
      return Status::Fail(Format("The column \"%s\" of the %s \"%s\" holds %s; in the data set it holds %s.",
                                 wanted.name.c_str(), kind, fileName.c_str(),
                                 got.kind == AttributeKind::Nominal ? "names" : "numbers",
                                 wanted.kind == AttributeKind::Nominal ? "names" : "numbers"));
    }
    map.clear();
    // An empty map marks a numeric column. It can also stand for a nominal input whose file column
    // is entirely missing; that is harmless to the lookup in RowInputs, because each row then
    // lacks a value and is dropped or refused earlier.
    if (got.kind != AttributeKind::Nominal) return Status::Ok();
    for (const std::string& value : got.values) {
      // For schema values red, green, blue and file values blue, pink the map becomes 2, -1. An
      // unknown name is not an error yet, since a declared value may occur in no row.
      long index = -1;
      for (std::size_t v = 0; v < wanted.values.size(); ++v) {
        if (wanted.values[v] == value) index = static_cast<long>(v);
      }
      map.push_back(index);
    }
    return Status::Ok();
  };
  for (const SchemaAttribute& input : schema.inputs) {
    columns.emplace_back();
    valueMaps.emplace_back();
    if (Status s = match(input.attribute, columns.back(), valueMaps.back()); !s) return s;
  }
  std::size_t classColumn = 0;
  std::vector<long> classMap;
  // A class column that is present counts even when it is not required: its missing and unknown
  // values are then treated like those of an input.
  const bool hasClass = needClass || data.Find(schema.classAttribute.name) >= 0;
  if (hasClass) {
    if (Status s = match(schema.classAttribute, classColumn, classMap); !s) return s;
  }
  std::vector<std::size_t> checked = columns;
  if (hasClass) checked.push_back(classColumn);

  NamedExamples fresh;
  fresh.hasClass = hasClass;
  const std::size_t numInputs = schema.InputCount();
  const std::size_t numOutputs = schema.OutputCount();
  for (std::size_t r = 0; r < data.rows(); ++r) {
    const long lacking = MissingColumn(data, r, checked);
    if (lacking >= 0) {
      if (missing == MissingValues::Drop) {
        ++dropped;
        continue;
      }
      return RefuseMissing(data, r, lacking, fileName);
    }
    // A nominal value the data set does not know has no input to go to.
    for (std::size_t i = 0; i < columns.size() + (hasClass ? 1 : 0); ++i) {
      const bool isClass = i == columns.size();
      const std::vector<long>& map = isClass ? classMap : valueMaps[i];
      const std::size_t column = isClass ? classColumn : columns[i];
      if (map.empty()) continue;
      if (map[static_cast<std::size_t>(data.at(r, column))] < 0) {
        const NamedAttribute& attribute = data.attributes[column];
        return Status::Fail(Format("The %s \"%s\" holds \"%s\" for \"%s\" on line %ld, a value the data set does "
                                   "not have.",
                                   kind, fileName.c_str(),
                                   attribute.values[static_cast<std::size_t>(data.at(r, column))].c_str(),
                                   attribute.name.c_str(), data.lines[r]));
      }
    }
    // Resized before the pointer is taken, because growing can move the data. The offset uses the
    // count of rows finished so far: with 4 inputs and count 2 the row fills places 8 to 11.
    fresh.inputs.resize(fresh.inputs.size() + numInputs);
    if (Status s = RowInputs(data, r, schema, columns, valueMaps, fileName,
                             fresh.inputs.data() + fresh.count * numInputs);
        !s) {
      return s;
    }
    if (hasClass) {
      double value = data.at(r, classColumn);
      // Translated from the file's value index to the schema's, so that the output position means
      // the same class as in the data set. A numeric class has no map and passes through.
      if (!classMap.empty()) value = static_cast<double>(classMap[static_cast<std::size_t>(value)]);
      fresh.outputs.resize(fresh.outputs.size() + numOutputs);
      ClassOutputs(schema, value, fresh.outputs.data() + fresh.count * numOutputs);
    }
    // One line number per kept row, so entry k belongs to example k even after rows were dropped.
    fresh.lines.push_back(data.lines[r]);
    fresh.count += 1;
  }
  examples = std::move(fresh);
  return Status::Ok();
}

// Builds a word, the example count and one text line per example. Inputs 0.5 and 1 with output 0
// give "0.5 1 0 ". `withOutputs` needs examples that had a class, since `outputs` is left empty
// otherwise, and both widths must be those the examples were built with.
std::string ExampleFileText(const NamedExamples& examples, bool withOutputs, std::size_t numInputs,
                            std::size_t numOutputs) {
  std::string text = Format("Examples\n%zu\n", examples.count);
  char number[32];
  auto append = [&](double value) {
    // The shortest text that reads back as the same single-precision value.
    const auto result = std::to_chars(number, number + sizeof number, static_cast<float>(value));
    // Appended by its end pointer because to_chars writes no terminating NUL.
    text.append(number, result.ptr);
    text += ' ';
  };
  for (std::size_t k = 0; k < examples.count; ++k) {
    for (std::size_t j = 0; j < numInputs; ++j) append(examples.inputs[k * numInputs + j]);
    if (withOutputs) {
      for (std::size_t o = 0; o < numOutputs; ++o) append(examples.outputs[k * numOutputs + o]);
    }
    text += '\n';
  }
  return text;
}

}  // namespace velk
