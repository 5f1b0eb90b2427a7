// The steps the command handlers share.
#include "shell/session.h"

#include <algorithm>
#include <new>
#include <optional>

#include "shell/file_selection.h"
#include "shell/stop_guard.h"
#include "store/data_file_kind.h"
#include "store/file_names.h"
#include "store/progress.h"
#include "store/run_files.h"
#include "store/text_format.h"

namespace velk {

bool Session::ChooseOpen(std::string& name, int filterId) {
  return ChooseFileToOpen(ui, name, filterId, LastDirectory, &ChosenPath);
}

bool Session::ChooseSave(std::string& name, int filterId) {
  return ChooseFileToSave(ui, name, filterId, LastDirectory, &ChosenPath);
}

bool Session::ChooseDataSet(std::string& dataBase) {
  // A choice that ends without a file returns before dataBase is assigned, so the caller's string
  // keeps its value.
  if (!ChooseOpen(wb.DataSetName, kFilterInstancesOrNamed)) return false;
  dataBase = DataFileKindOf(ChosenPath) != DataFileKind::Native ? ChosenPath : wb.DataSetName;
  return true;
}

void Session::PrepareDisplay(const ProgressTexts& texts) {
  if (wb.settings.DisplayInfo) {
    ShowTitle(wb);
    ShowCaption(wb, Bar::One, texts.bar1);
    if (!texts.bar2.empty()) ShowCaption(wb, Bar::Two, texts.bar2);
  } else {
    ShowStatus(wb, texts.status);
  }
}

Status Session::Timed(const std::function<Status()>& operation) {
  const std::int64_t startTime = clock->Now();
  // A failed operation is timed like a successful one, since its status is only handed back after
  // the second reading. An exception passes straight through and leaves the earlier elapsed
  // figures in place.
  Status status = operation();
  const std::int64_t stopTime = clock->Now();
  elapsed = ComputeElapsedTime(startTime, stopTime);
  // A clock set back during the work would give a negative difference: readings of 100 and then 97
  // are held at 0 seconds.
  elapsedSeconds = std::max<std::int64_t>(0, stopTime - startTime);
  return status;
}

Status Session::TimedStoppable(std::vector<std::string> outputs, const std::function<Status()>& operation) {
  std::optional<WorkbenchSnapshot> before;
  try {
    // The optional lets the copy be made inside the try block and still be there for the restore
    // further down.
    before.emplace(wb);
  } catch (const std::bad_alloc&) {
    // No room to keep the table: the command runs to its end.
    return Timed(operation);
  }
  // The files the command writes wait under their temporary names and are
  // put in place together at its end; a stopped command puts none of its
  // outputs in place (what it completed beyond them, such as the models of
  // a batch's earlier entries, stays).
  RunFiles files(outputs.empty() ? std::string() : outputs.front());
  // The lock comes before any work: when it fails, the operation does not run and the elapsed
  // figures stay those of the previous one.
  if (Status s = files.Lock(); !s) return s;
  // A request left over from earlier would stop this command at its start, so the flag is cleared
  // here, and again after the run for whatever reads it next.
  wb.stopRequested = false;
  Status status = Timed([&] { return ui.RunWork(operation, wb.stopRequested); });
  wb.stopRequested = false;
  if (status.stopped()) {
    // The workbench goes back first, so it is restored even when the commit below fails and its
    // failure is returned in place of the stopped status.
    before->Restore(wb);
    outputs.erase(std::remove(outputs.begin(), outputs.end(), std::string()), outputs.end());
    if (Status s = files.Commit(outputs); !s) return s;
    return status;
  }
  // An operation that failed without being stopped is committed too. Its own failure wins over the
  // commit's; the commit's status counts only when the operation succeeded.
  Status committed = files.Commit();
  return status ? committed : status;
}

void Session::Fail(std::string text, std::string caption) {
  failed = true;
  ui.ShowMessage(Message{std::move(text), std::move(caption), MessageIcon::Warning});
}

bool Session::Succeeded(const Status& status) {
  if (status.ok()) return true;
  failed = true;
  ui.ShowMessage(status.message());
  return false;
}

void Session::Report(std::string text, const ResultFigures* result) {
  const Message box{std::move(text), "Success", MessageIcon::Warning};
  if (result) return ShowResult(box, *result);
  ui.ShowMessage(box);
}

void Session::ShowResult(const Message& box, const ResultFigures& result) {
  // Only the address is kept, so the caller's figures must live until the box is closed. The local
  // Unset clears the pointer on the way out, also when showing the box throws.
  shownFigures = &result;
  struct Unset {
    const ResultFigures*& shown;
    ~Unset() { shown = nullptr; }
  } unset{shownFigures};
  ui.ShowMessage(box);
}

ResultHeading Session::Heading(const std::string& dataBase) const {
  // The seconds are those of the latest timed operation, so the heading has to be built after the
  // run it describes.
  return ResultHeading{BareName(dataBase), wb.settings.LEARN_MODE, elapsedSeconds};
}

void Session::OpenResult(const std::string& base, std::string_view extension) {
  ui.OpenInViewer(WithExtension(base, extension));
}

void Session::ReportOrOpen(std::string text, const std::string& base, std::string_view extension) {
  if (wb.settings.ShowFiles) {
    OpenResult(base, extension);
  } else {
    Report(std::move(text));
  }
}

std::string Session::ElapsedMessage(const char* first) const {
  // The text in first is a format that must take two strings, the data set name and then the test
  // set name.
  std::string text = Format(first, BareName(wb.DataSetName).c_str(), BareName(wb.TestSetName).c_str());
  text += Format("%u Hours, %u Minutes, %u Seconds", elapsed.hours, elapsed.minutes, elapsed.seconds);
  return text;
}

}  // namespace velk
