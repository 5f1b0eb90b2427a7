// The fold file reader reads line by line with a bounded line length, so a
// file without line ends can not make it hold the whole file as one line.
#include "experiments/fold_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ios>
#include <vector>

#include "store/input_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Longer than any fold number with its blanks; the rest of a longer line is
// skipped and only its start is shown.
constexpr std::size_t kShownLength = 40;

// Reads one line into `line` (at most kShownLength characters kept, line end
// removed); false when the file has nothing left.
bool ReadLine(std::streambuf& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  int c = in.sbumpc();
  if (c == std::char_traits<char>::eof()) return false;
  while (c != std::char_traits<char>::eof() && c != '\n') {
    if (line.size() < kShownLength) {
      line += static_cast<char>(c);
    } else {
      tooLong = true;
    }
    c = in.sbumpc();
  }
  if (!line.empty() && line.back() == '\r' && !tooLong) line.pop_back();
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsBlankLine(const std::string& line) {
  for (const char c : line) {
    if (!IsBlank(c) && c != '\r') return false;
  }
  return true;
}

// The line as a message shows it: control characters as '?'.
std::string Shown(const std::string& line, bool tooLong) {
  std::string shown;
  for (const char c : line) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  if (tooLong) shown += "...";
  return shown;
}

// A fold number: blanks, 1 to 9 digits, blanks. 0 when the line holds none.
bool ParseFoldNumber(const std::string& line, std::uint32_t& number) {
  std::size_t k = 0;
  while (k < line.size() && IsBlank(line[k])) ++k;
  const std::size_t first = k;
  std::uint32_t value = 0;
  while (k < line.size() && line[k] >= '0' && line[k] <= '9' && k - first < 9) {
    value = value * 10 + static_cast<std::uint32_t>(line[k] - '0');
    ++k;
  }
  if (k == first) return false;
  while (k < line.size() && IsBlank(line[k])) ++k;
  if (k != line.size()) return false;
  number = value;
  return true;
}

}  // namespace

Status ReadFoldFile(std::istream& in, const std::string& fileName, std::uint32_t examples,
                    FoldAssignment& assignment) {
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr) return CannotRead("fold file", fileName);
  const char* file = fileName.c_str();
  FoldAssignment read;
  read.foldOf.reserve(examples);
  std::string line;
  bool tooLong = false;
  std::uint32_t lineNumber = 0;
  while (read.foldOf.size() < examples && ReadLine(*buffer, line, tooLong)) {
    ++lineNumber;
    std::uint32_t fold = 0;
    if (tooLong || !ParseFoldNumber(line, fold)) {
      return Status::Fail(Format("The fold file \"%s\" holds \"%s\" on line %u, which is not a fold number.", file,
                                 Shown(line, tooLong).c_str(), lineNumber));
    }
    if (fold < 1 || fold > kMaxFolds) {
      return Status::Fail(Format("The fold file \"%s\" gives example %u the fold %u; folds are numbered 1 to %u.",
                                 file, lineNumber, fold, kMaxFolds));
    }
    read.folds = std::max(read.folds, fold);
    read.foldOf.push_back(fold);
  }
  if (read.foldOf.size() < examples) {
    return Status::Fail(Format("The fold file \"%s\" ends after %u lines; the data set holds %u examples.", file,
                               lineNumber, examples));
  }
  while (ReadLine(*buffer, line, tooLong)) {
    ++lineNumber;
    if (tooLong || !IsBlankLine(line)) {
      return Status::Fail(Format("The fold file \"%s\" goes on at line %u; the data set holds only %u examples.",
                                 file, lineNumber, examples));
    }
  }
  if (read.folds < kMinFolds) {
    return Status::Fail(
        Format("The fold file \"%s\" names only fold %u; a cross-validation needs at least %u folds.", file,
               read.folds, kMinFolds));
  }
  std::vector<char> used(read.folds + 1, 0);
  for (const std::uint32_t fold : read.foldOf) used[fold] = 1;
  for (std::uint32_t fold = 1; fold <= read.folds; ++fold) {
    if (!used[fold]) {
      return Status::Fail(
          Format("The fold file \"%s\" gives no example to fold %u of %u.", file, fold, read.folds));
    }
  }
  assignment = std::move(read);
  return Status::Ok();
}

Status LoadFoldFile(const std::string& path, std::uint32_t examples, FoldAssignment& assignment) {
  return ReadInputFile(path, "fold file", [&](std::istream& in) { return ReadFoldFile(in, path, examples, assignment); });
}

void WriteFoldFile(std::ostream& out, const FoldAssignment& assignment) {
  for (const std::uint32_t fold : assignment.foldOf) out << fold << '\n';
}

}  // namespace velk
