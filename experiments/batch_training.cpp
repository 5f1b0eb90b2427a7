// Batch training: the list NAME.bat gives a count, then one data set base
// name per line; each is loaded, trained and saved in turn. Relative names
// are taken from the folder of the list itself.
#include "experiments/batch_training.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <istream>

#include "learn/training.h"
#include "store/file_names.h"
#include "store/input_file.h"
#include "store/instance_file.h"
#include "store/instance_table.h"
#include "store/model_file.h"
#include "store/progress.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The longest name a list line may hold before its line end.
constexpr std::size_t kMaxNameLength = 254;

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads a batch list: the count as a signed decimal, the white space after
// it, then names to the line end ("\n" or "\r\n"), blanks included.
class BatchListReader {
 public:
  enum class Result { Ok, End, NotANumber, Negative, TooLarge, TooLong, HoldsNul };

  explicit BatchListReader(std::istream& in) : in_(*in.rdbuf()) {}

  Result ReadCount(std::uint32_t& count) {
    SkipSpace();
    startLine_ = line_;
    text_.clear();
    if (Peek() == EOF) return Result::End;
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') {
      negative = Peek() == '-';
      text_ += static_cast<char>(Take());
    }
    long long value = 0;
    bool digits = false;
    while (Peek() >= '0' && Peek() <= '9') {
      digits = true;
      const int digit = Take();
      text_ += static_cast<char>(digit);
      if (value <= INT_MAX) value = value * 10 + (digit - '0');
    }
    if (!digits) {
      while (Peek() != EOF && !IsSpace(Peek()) && text_.size() < 40) text_ += static_cast<char>(Take());
      return Result::NotANumber;
    }
    if (negative && value != 0) return Result::Negative;
    if (value > INT_MAX) return Result::TooLarge;
    count = static_cast<std::uint32_t>(value);
    SkipSpace();
    return Result::Ok;
  }

  Result ReadName(std::string& name) {
    name.clear();
    startLine_ = line_;
    if (Peek() == EOF) return Result::End;
    for (int c = Take(); c != EOF && c != '\n'; c = Take()) {
      if (name.size() > kMaxNameLength) {
        SkipLine();
        return Result::TooLong;
      }
      name += static_cast<char>(c);
    }
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (name.size() > kMaxNameLength) return Result::TooLong;
    // A path ends at its first NUL, so such a name would open something else.
    return name.find('\0') == std::string::npos ? Result::Ok : Result::HoldsNul;
  }

  /// The text of the count as it stands in the list.
  const std::string& text() const { return text_; }
  /// The line (1-based) on which the last count or name started.
  long line() const { return startLine_; }

 private:
  int Peek() { return in_.sgetc(); }
  int Take() {
    const int c = in_.sbumpc();
    if (c == '\n') ++line_;
    return c;
  }
  void SkipSpace() {
    while (Peek() != EOF && IsSpace(Peek())) Take();
  }
  void SkipLine() {
    for (int c = Take(); c != EOF && c != '\n'; c = Take()) {
    }
  }

  std::streambuf& in_;
  std::string text_;
  long line_ = 1;
  long startLine_ = 1;
};

Status CountFailure(BatchListReader::Result result, const BatchListReader& reader, const std::string& list) {
  switch (result) {
    case BatchListReader::Result::End:
      return Status::Fail(Format("The batch list \"%s\" ends before its number of data sets.", list.c_str()));
    case BatchListReader::Result::Negative:
      return Status::Fail(Format("Line %ld of the batch list \"%s\": the number of data sets %s is negative.",
                                 reader.line(), list.c_str(), reader.text().c_str()));
    case BatchListReader::Result::TooLarge:
      return Status::Fail(
          Format("Line %ld of the batch list \"%s\": the number of data sets %s is too large.", reader.line(),
                 list.c_str(), reader.text().c_str()));
    default:
      return Status::Fail(Format("Line %ld of the batch list \"%s\": \"%s\" is not a number of data sets.",
                                 reader.line(), list.c_str(), reader.text().c_str()));
  }
}

// Where a listed name is opened: relative names from the list's folder.
std::string ListedPath(const std::string& listFolder, const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  return listFolder + name;
}

// Only a regular file can be read as a list or an instance file: a folder
// fails while it is read, and a pipe or device could wait for input forever.
bool IsReadableFile(const std::string& file) {
  std::ifstream in;
  return OpenInputFile(in, file);
}

// Trains each data set the list names, in order, stopping at the first that
// cannot be read, trained or saved.
Status TrainListed(Workbench& wb, BatchListReader& reader, const std::string& listName,
                   const std::string& listFolder, BatchFigures& figures) {
  std::uint32_t count = 0;
  if (const auto result = reader.ReadCount(count); result != BatchListReader::Result::Ok) {
    return CountFailure(result, reader, listName);
  }
  std::string name;
  for (std::uint32_t i = 0; i < count; ++i) {
    switch (reader.ReadName(name)) {
      case BatchListReader::Result::Ok:
        break;
      case BatchListReader::Result::HoldsNul:
        return Status::Fail(Format("Line %ld of the batch list \"%s\" holds a NUL character.", reader.line(),
                                   listName.c_str()));
      case BatchListReader::Result::TooLong:
        return Status::Fail(Format("Line %ld of the batch list \"%s\" is longer than %zu characters.",
                                   reader.line(), listName.c_str(), kMaxNameLength));
      default:
        return Status::Fail(Format("The batch list \"%s\" ends on line %ld after %u of its %u data sets.",
                                   listName.c_str(), reader.line(), i, count));
    }
    const std::string base = ListedPath(listFolder, name);
    if (!IsReadableFile(WithExtension(base, ".net"))) {
      return Status::Fail(Format("Instance File %s does not exist!", name.c_str()), "WARNING",
                          MessageIcon::None);
    }
    if (wb.settings.DisplayInfo) ShowProgress(wb, Bar::One, Colour::Green, i, count);
    if (Status s = CreateInstances(wb, base); !s) return s;
    if (Status s = TrainInstances(wb, base); !s) return s;
    BatchDataSetFigures trained;
    trained.name = name;
    trained.instances = wb.table.NumInstances;
    trained.kept = CountActive(wb.table);
    if (Status s = SaveAbstractedInstances(wb, base); !s) return s;
    figures.dataSets.push_back(std::move(trained));
  }
  return Status::Ok();
}

}  // namespace

void WriteBatchReport(std::ostream& report, const std::string& listBase) {
  report << Format("Batch Results for file %s:\n\n", BareName(listBase).c_str());
}

Status BatchTrain(Workbench& wb, const std::string& listBase, const std::string& resultBase,
                  BatchFigures& figures) {
  figures = BatchFigures{};
  const std::string listName = WithExtension(listBase, ".bat");
  std::ifstream listStream;
  if (IsReadableFile(listName)) listStream.open(listName);
  if (!listStream.is_open() || !listStream)
    return Status::Fail(Format("Can not open the batch list \"%s\".", listName.c_str()));
  {
    const std::string reportFile = WithExtension(resultBase, ".out");
    std::ofstream report(reportFile, std::ios::trunc);
    WriteBatchReport(report, listBase);
    report.flush();
    if (!report) return Status::Fail(Format("Can not write the batch report \"%s\".", reportFile.c_str()));
  }

  BatchListReader reader(listStream);
  try {
    return TrainListed(wb, reader, listName, DirectoryOf(listBase), figures);
  } catch (const std::ios_base::failure&) {
    // The file buffer throws when the system refuses a read part-way.
    return Status::Fail(Format("Can not read the batch list \"%s\".", listName.c_str()));
  }
}

Status BatchTrain(Workbench& wb, const std::string& listBase, const std::string& resultBase) {
  BatchFigures figures;
  return BatchTrain(wb, listBase, resultBase, figures);
}

// The reading half of TrainListed, with the same messages.
Status ReadBatchEntries(const std::string& listBase, std::vector<BatchEntry>& entries, Status& listStop) {
  entries.clear();
  listStop = Status::Ok();
  const std::string listName = WithExtension(listBase, ".bat");
  std::ifstream listStream;
  if (IsReadableFile(listName)) listStream.open(listName);
  if (!listStream.is_open() || !listStream)
    return Status::Fail(Format("Can not open the batch list \"%s\".", listName.c_str()));
  BatchListReader reader(listStream);
  try {
    std::uint32_t count = 0;
    if (const auto result = reader.ReadCount(count); result != BatchListReader::Result::Ok) {
      listStop = CountFailure(result, reader, listName);
      return Status::Ok();
    }
    std::string name;
    for (std::uint32_t i = 0; i < count; ++i) {
      switch (reader.ReadName(name)) {
        case BatchListReader::Result::Ok:
          break;
        case BatchListReader::Result::HoldsNul:
          listStop = Status::Fail(Format("Line %ld of the batch list \"%s\" holds a NUL character.", reader.line(),
                                         listName.c_str()));
          return Status::Ok();
        case BatchListReader::Result::TooLong:
          listStop = Status::Fail(Format("Line %ld of the batch list \"%s\" is longer than %zu characters.",
                                         reader.line(), listName.c_str(), kMaxNameLength));
          return Status::Ok();
        default:
          listStop = Status::Fail(Format("The batch list \"%s\" ends on line %ld after %u of its %u data sets.",
                                         listName.c_str(), reader.line(), i, count));
          return Status::Ok();
      }
      entries.push_back({name, ListedPath(DirectoryOf(listBase), name)});
    }
  } catch (const std::ios_base::failure&) {
    listStop = Status::Fail(Format("Can not read the batch list \"%s\".", listName.c_str()));
  }
  return Status::Ok();
}

}  // namespace velk
