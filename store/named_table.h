// Turning a named data set into the instance table's numbers: the class
// becomes the outputs, the other attributes the inputs (a nominal one as one
// input per value), numeric inputs scaled; and later test and
// classification files matched to that schema by attribute name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/data_schema.h"
#include "store/instance_table.h"
#include "store/named_data_set.h"
#include "store/row_allocation.h"
#include "store/status.h"

namespace velk {

/// Builds `table` (its value blocks and counts; the flags are the caller's)
/// and `schema` from training data. `fileName` names the file in messages;
/// `dropped` counts the rows left out for a missing value. Rows grow through
/// `rowAllocation`.
Status BuildNamedTable(const NamedDataSet& data, const std::string& fileName, const DataOptions& options,
                       RowAllocation& rowAllocation, InstanceTable& table, DataSchema& schema, std::size_t& dropped);

/// Examples matched to a schema: `inputs` NumInputs values per example,
/// `outputs` NumOutputs per example when the file has the class column
/// (`hasClass`), the line of each example in `lines`.
struct NamedExamples {
  std::size_t count = 0;
  std::vector<double> inputs;
  std::vector<double> outputs;
  std::vector<long> lines;
  bool hasClass = false;
};

/// Reads the examples of a test file (`needClass`) or a classification file
/// (whose class column, if there, is ignored) by the schema's attribute names, in any
/// column order, scaled as the training data was. A missing column, one of
/// another kind or a nominal value the data set does not know is refused
/// naming it; a row with a missing value is refused or dropped as `missing`
/// says. `kind` names the file in messages ("test file").
Status MatchNamedExamples(const NamedDataSet& data, const std::string& fileName, const char* kind,
                          const DataSchema& schema, MissingValues missing, bool needClass, NamedExamples& examples,
                          std::size_t& dropped);

/// The examples as the text of a test file (with outputs) or a
/// classification file, every value exact through single precision.
std::string ExampleFileText(const NamedExamples& examples, bool withOutputs, std::size_t numInputs,
                            std::size_t numOutputs);

}  // namespace velk
