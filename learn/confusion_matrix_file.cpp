// The matrix as CSV, readable by any spreadsheet or csv module.
#include "learn/confusion_matrix_file.h"

#include "store/atomic_file.h"
#include "store/file_names.h"

namespace velk {
namespace {

// A field that needs quoting is wrapped in quotes and its inner quotes are doubled: a"b becomes
// "a""b". Blanks alone need none, so a label such as 0 1 stays bare.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

// The header and each row have the same number of fields, because a row of counts ends with its
// unclassified count. Classes 0 and 1 give the header actual,0,1,unclassified and rows such as
// 0,5,1,0.
void WriteConfusionMatrix(std::ostream& out, const ConfusionMatrix& matrix) {
  out << "actual";
  for (const std::string& label : matrix.labels) out << ',' << CsvField(label);
  out << ",unclassified\n";
  for (std::size_t a = 0; a < matrix.classes.size(); ++a) {
    out << CsvField(matrix.labels[a]);
    for (const std::uint32_t count : matrix.counts[a]) out << ',' << count;
    out << '\n';
  }
}

Status SaveConfusionMatrix(const ConfusionMatrix& matrix, const std::string& resultBase) {
  return WriteFileAtomically(WithExtension(resultBase, ".matrix.csv"), "confusion matrix", [&](std::ostream& out) {
    WriteConfusionMatrix(out, matrix);
    return Status::Ok();
  });
}

}  // namespace velk
