// The file kind by extension, and the reader it takes.
#include "store/data_file_kind.h"

#include <algorithm>
#include <filesystem>

#include "store/arff_reader.h"
#include "store/csv_reader.h"

namespace velk {

DataFileKind DataFileKindOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // Lowers only ASCII letters, whatever the locale: 'C' (67) + 32 gives 'c' (99), so "IRIS.CSV" is
  // found as ".csv".
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  if (extension == ".csv") return DataFileKind::Csv;
  if (extension == ".arff") return DataFileKind::Arff;
  return DataFileKind::Native;
}

Status ReadNamedDataPath(const std::string& path, NamedDataSet& data, const DataSchema* schema) {
  // ARFF is settled first and leaves the schema unused; every other kind, Native included, goes on
  // to the CSV reader.
  if (DataFileKindOf(path) == DataFileKind::Arff) return ReadArffPath(path, data);
  if (!schema) return ReadCsvPath(path, data);
  CsvColumnKinds kinds;
  for (const SchemaAttribute& input : schema->inputs) kinds.emplace_back(input.attribute.name, input.attribute.kind);
  // The schema keeps the class apart from its inputs, so without this entry the class column would
  // have no kind in the list.
  kinds.emplace_back(schema->classAttribute.name, schema->classAttribute.kind);
  return ReadCsvPath(path, data, &kinds);
}

}  // namespace velk
