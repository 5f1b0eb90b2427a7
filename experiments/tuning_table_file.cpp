// Reading a tuning table field by field, every value checked.
#include "experiments/tuning_table_file.h"

#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

#include "experiments/tuning_words.h"
#include "experiments/parameter_limits.h"
#include "store/input_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Parses a tuning table into rows and refuses all of it at the first line that does not fit.
// ReadTuningRowsFile opens the file and hands the stream to ReadTuningRows, which checks the
// heading and passes each later line that is not blank to ReadRow. Rows gather in a local vector
// and reach the caller only once the whole table has passed. TuningTablePath does no reading and
// only derives the table's name from a related one.
constexpr std::size_t kColumns = 13;
constexpr std::size_t kLongestLine = 1024;

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  for (const char c : line) {
    if (c == ',') {
      fields.push_back(std::move(field));
      // A moved-from string has unspecified content, so it is emptied before the next field.
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field has no comma after it. "a,b," therefore gives three fields, the third empty.
  fields.push_back(std::move(field));
  return fields;
}

// A finite decimal number, the whole field.
bool Real(const std::string& text, double& value) {
  // Keeps out blanks, which the stream would skip, and words such as "nan".
  if (text.empty() || text.find_first_not_of("0123456789.-+eE") != std::string::npos) return false;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double read = 0;
  // Refuses leftover text, as in "1.2.3", and numbers too large for a double, as 1e999.
  if (!(in >> read) || in.peek() != EOF || !std::isfinite(read)) return false;
  value = read;
  return true;
}

bool Flag(const std::string& text, bool& flag) {
  if (text != "0" && text != "1") return false;
  flag = text == "1";
  return true;
}

bool ReadRow(const std::string& line, TuningTableRow& row) {
  const std::vector<std::string> f = Fields(line);
  if (f.size() != kColumns) return false;
  TuningSetting& s = row.setting;
  // Each range check follows the parse that fills its value. A failure midway leaves the row
  // partly filled, so the caller discards it.
  return ParseModeWord(f[0], s.mode) && ParseMeasureWord(f[1], s.measure) && Real(f[2], s.alpha) &&
         AlphaKept(s.alpha) && Real(f[3], s.delta) && DeltaKept(s.delta) && Real(f[4], s.epsilon) &&
         EpsilonKept(s.epsilon) && ParseFallbackWord(f[5], s.votes) && Real(f[6], row.accuracy) &&
         row.accuracy >= 0 && row.accuracy <= 100 && Real(f[7], row.sd) && row.sd >= 0 &&
         Real(f[8], row.meanKept) && row.meanKept >= 0 && Real(f[9], row.keptPercent) && row.keptPercent >= 0 &&
         row.keptPercent <= 100 && Real(f[10], row.seconds) && row.seconds >= 0 && Flag(f[11], row.onFront) &&
         Flag(f[12], row.best);
}

Status Damaged(const std::string& fileName, std::size_t line) {
  return Status::Fail(Format("The tuning table \"%s\" is damaged at line %zu.", fileName.c_str(), line));
}

}  // namespace

Status ReadTuningRows(std::istream& in, const std::string& fileName, std::vector<TuningTableRow>& rows) {
  std::vector<TuningTableRow> read;
  std::string line;
  std::size_t number = 0;
  bool headed = false;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLongestLine) return Damaged(fileName, number);
    if (!headed) {
      if (line != kTuningTableHeading) return Damaged(fileName, number);
      headed = true;
      continue;
    }
    // Blank lines are skipped but still counted, so a reported number matches the line in the
    // file.
    if (line.empty()) continue;
    TuningTableRow row;
    if (read.size() >= kMaxTuningRows || !ReadRow(line, row)) return Damaged(fileName, number);
    read.push_back(row);
  }
  // Tested before the empty check, so that a read error is not reported as damage.
  if (in.bad()) return CannotRead("tuning table", fileName);
  if (read.empty()) return Damaged(fileName, std::max<std::size_t>(number, 1));
  rows = std::move(read);
  return Status::Ok();
}

Status ReadTuningRowsFile(const std::string& path, std::vector<TuningTableRow>& rows) {
  std::ifstream in;
  if (!OpenInputFile(in, path)) return CannotRead("tuning table", path);
  return ReadTuningRows(in, path, rows);
}

std::string TuningTablePath(const std::string& path) {
  std::string base = path;
  // Dropping ".out" first lets "r.tune.out" become "r.tune" and then "r.tune.csv", while "r.out"
  // becomes "r" and also ends as "r.tune.csv".
  if (EndsWith(base, ".out")) base.resize(base.size() - 4);
  if (EndsWith(base, ".tune.csv")) return base;
  if (EndsWith(base, ".tune")) return base + ".csv";
  return base + ".tune.csv";
}

}  // namespace velk
