// Batch training: the list NAME.bat gives a count, then one data set base
// name per line; each is loaded, trained and saved in turn. Relative names
// are taken from the folder of the list itself.
#include "experiments/batch_training.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <istream>
#include <vector>

#include "experiments/batch_entry_run.h"
#include "learn/parallel.h"
#include "learn/parallel_jobs.h"
#include "learn/training.h"
#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/named_instances.h"
#include "store/input_file.h"
#include "store/instance_file.h"
#include "store/instance_table.h"
#include "store/model_and_schema.h"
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

// A listed data set: the name as the list gives it and the path it is read from.
struct Entry {
  std::string name;
  std::string base;
};

// Reads every name of the list, in order, up to the first that stops the
// batch: a list error, or a data set that does not exist. `stop` is that
// failure (Ok when the whole list can be trained); `count` the list's count.
Status ReadEntries(BatchListReader& reader, const std::string& listName, const std::string& listFolder,
                   std::uint32_t& count, std::vector<Entry>& entries, Status& stop) {
  if (const auto result = reader.ReadCount(count); result != BatchListReader::Result::Ok) {
    return CountFailure(result, reader, listName);
  }
  std::string name;
  for (std::uint32_t i = 0; i < count; ++i) {
    switch (reader.ReadName(name)) {
      case BatchListReader::Result::Ok:
        break;
      case BatchListReader::Result::HoldsNul:
        stop = Status::Fail(Format("Line %ld of the batch list \"%s\" holds a NUL character.", reader.line(),
                                   listName.c_str()));
        return Status::Ok();
      case BatchListReader::Result::TooLong:
        stop = Status::Fail(Format("Line %ld of the batch list \"%s\" is longer than %zu characters.",
                                   reader.line(), listName.c_str(), kMaxNameLength));
        return Status::Ok();
      default:
        stop = Status::Fail(Format("The batch list \"%s\" ends on line %ld after %u of its %u data sets.",
                                   listName.c_str(), reader.line(), i, count));
        return Status::Ok();
    }
    const std::string base = ListedPath(listFolder, name);
    if (!IsReadableFile(DataSetFileName(base))) {
      stop = Status::Fail(Format("Instance File %s does not exist!", name.c_str()), "WARNING", MessageIcon::None);
      return Status::Ok();
    }
    entries.push_back({name, base});
  }
  return Status::Ok();
}

// The session's table becomes a data set's trained table as loading and
// training it there would leave it: the flags of rows beyond it stay.
void AdoptTrainedTable(InstanceTable& session, InstanceTable& trained) {
  std::vector<int> active = std::move(session.activeFlags);
  std::vector<int> processed = std::move(session.processedFlags);
  const std::size_t rows = trained.NumInstances;
  if (active.size() < rows) active.resize(rows, 0);
  if (processed.size() < rows) processed.resize(rows, 0);
  std::copy_n(trained.activeFlags.begin(), rows, active.begin());
  std::copy_n(trained.processedFlags.begin(), rows, processed.begin());
  session = std::move(trained);
  session.activeFlags = std::move(active);
  session.processedFlags = std::move(processed);
}

Status WriteText(const std::string& file, const std::string& text, const char* what) {
  return WriteFileAtomically(file, what, [&](std::ostream& out) {
    out << text;
    return Status::Ok();
  });
}

// Writes what entry `i` of `count` left, as loading, training and saving it
// in the session would have: its bar, its drawing, its log and model.
Status ReplayEntry(Workbench& wb, std::uint32_t i, std::uint32_t count, const Entry& entry, BatchEntryRun& run,
                   BatchFigures& figures) {
  wb.ReportWork(Work::Batch, i, count);
  if (ShowsProgress(wb)) ShowProgress(wb, Bar::One, Colour::Green, i, count);
  run.display.ReplayOn(wb.display());
  if (run.reached == BatchEntryRun::Step::Load) return run.status;
  const std::string logFile = WithExtension(entry.base, ".log");
  // A training that failed leaves the earlier log as it was.
  if (run.reached == BatchEntryRun::Step::Train) return run.status;
  AdoptTrainedTable(wb.table, run.table);
  if (Status s = WriteText(logFile, run.log, "training log"); !s) return s;
  if (!run.status) return run.status;
  // The schema of a CSV or ARFF entry goes beside its model, as Save writes the two.
  wb.named.schema = std::move(run.schema);
  const DataSchema* schema = wb.named.schema ? &*wb.named.schema : nullptr;
  if (Status s = SaveModelAndSchemaWith(entry.base, schema,
                                        [&](std::ostream& out) {
                                          out << run.model;
                                          return Status::Ok();
                                        });
      !s) {
    return s;
  }
  figures.dataSets.push_back(run.figures);
  run = BatchEntryRun{};
  return Status::Ok();
}

// Trains each data set the list names on the training threads, then writes
// their files in list order, stopping at the first that cannot be read,
// trained or saved.
Status TrainListed(Workbench& wb, BatchListReader& reader, const std::string& listName,
                   const std::string& listFolder, BatchFigures& figures, const BatchEntryRunner* runner) {
  std::uint32_t count = 0;
  std::vector<Entry> entries;
  Status stop = Status::Ok();
  // A list the system refuses to read part-way still trains the data sets
  // named before the failure.
  Status listed = Status::Ok();
  if (ReadWasRefused([&] { listed = ReadEntries(reader, listName, listFolder, count, entries, stop); })) {
    stop = CannotRead("batch list", listName);
  } else if (!listed) {
    return listed;
  }

  std::vector<BatchEntryRun> runs(entries.size());
  // The data sets share the threads; their own sweeps take up those left
  // idle.
  const unsigned threads = TrainingThreads(wb.training);
  const unsigned inner = threads;
  std::atomic<bool> stopped{false};
  Status failure = Status::Ok();
  std::size_t replayed = 0;
  ParallelJobs(
      entries.size(), threads, {},
      [&](std::size_t k) {
        if (stopped.load(std::memory_order_relaxed) || wb.StopRequested()) return;
        if (runner != nullptr) return (*runner)(k, entries[k].name, entries[k].base, runs[k]);
        RunBatchEntry(entries[k].name, entries[k].base, wb.settings, wb.named.options, wb.DataSetName, inner,
                      runs[k]);
      },
      [&](std::size_t finished) {
        for (; failure && replayed < finished; ++replayed) {
          // A stop asked for ends the batch before its next data set.
          failure = wb.StopRequested() ? Status::Stopped()
                                       : ReplayEntry(wb, static_cast<std::uint32_t>(replayed), count,
                                                     entries[replayed], runs[replayed], figures);
          if (!failure) stopped.store(true, std::memory_order_relaxed);
        }
      });
  if (!failure) return failure;
  return stop;
}

}  // namespace

void WriteBatchReport(std::ostream& report, const std::string& listBase) {
  report << Format("Batch Results for file %s:\n\n", BareName(listBase).c_str());
}

Status BatchTrain(Workbench& wb, const std::string& listBase, const std::string& resultBase,
                  BatchFigures& figures) {
  return BatchTrain(wb, listBase, resultBase, figures, BatchEntryRunner{});
}

Status BatchTrain(Workbench& wb, const std::string& listBase, const std::string& resultBase, BatchFigures& figures,
                  const BatchEntryRunner& runner) {
  figures = BatchFigures{};
  const std::string listName = WithExtension(listBase, ".bat");
  std::ifstream listStream;
  if (IsReadableFile(listName)) listStream.open(listName);
  if (!listStream.is_open() || !listStream)
    return Status::Fail(Format("Can not open the batch list \"%s\".", listName.c_str()));
  {
    const std::string reportFile = WithExtension(resultBase, ".out");
    AtomicFile report(reportFile);
    if (Status s = BeginReport(report, "batch report"); !s) return s;
    WriteBatchReport(report.stream(), listBase);
    if (Status s = report.Finish(Status::Ok(), "batch report"); !s) return s;
  }

  BatchListReader reader(listStream);
  return ReadOrCannotRead("batch list", listName, [&] {
    return TrainListed(wb, reader, listName, DirectoryOf(listBase), figures, runner ? &runner : nullptr);
  });
}

Status BatchTrain(Workbench& wb, const std::string& listBase, const std::string& resultBase) {
  BatchFigures figures;
  return BatchTrain(wb, listBase, resultBase, figures);
}

// The reading half of TrainListed.
Status ReadBatchEntries(const std::string& listBase, std::vector<BatchEntry>& entries, Status& listStop) {
  entries.clear();
  listStop = Status::Ok();
  const std::string listName = WithExtension(listBase, ".bat");
  std::ifstream listStream;
  if (IsReadableFile(listName)) listStream.open(listName);
  if (!listStream.is_open() || !listStream)
    return Status::Fail(Format("Can not open the batch list \"%s\".", listName.c_str()));
  BatchListReader reader(listStream);
  std::uint32_t count = 0;
  std::vector<Entry> read;
  Status listed = Status::Ok();
  if (ReadWasRefused([&] { listed = ReadEntries(reader, listName, DirectoryOf(listBase), count, read, listStop); })) {
    listStop = CannotRead("batch list", listName);
  } else if (!listed) {
    return listed;
  }
  for (Entry& entry : read) entries.push_back({std::move(entry.name), std::move(entry.base)});
  return Status::Ok();
}

std::vector<std::string> BatchWrites(const std::string& resultBase) { return {WithExtension(resultBase, ".out")}; }

}  // namespace velk
