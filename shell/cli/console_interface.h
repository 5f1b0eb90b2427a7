// The user-interface services on a terminal: file and parameter dialogs
// answered from the command's words, boxes printed as "Caption: text",
// progress as a line on standard error when it is a terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>

#include "shell/cli/command_line.h"
#include "shell/cli/json_line.h"
#include "shell/cli/terminal_progress.h"
#include "shell/user_interface.h"

namespace velk::cli {

/// True for the captions of boxes that report a failure, an error or a
/// warning (everything but the success and result boxes): standard error.
bool IsTroubleCaption(const std::string& caption);

/// The path a file dialog returns for `answer`: the answer itself when it
/// already ends in the filter's extension, else with that extension added,
/// so that exactly the named file is used.
std::string DialogPath(const std::string& answer, std::string_view filter);

/// Draws the two bars (DisplayInfo on) on the progress line, with their
/// captions and times, redrawn only when a percentage changes. With
/// DisplayInfo off the line shows the work's counts instead.
class ConsoleDisplay final : public ProgressDisplay {
 public:
  explicit ConsoleDisplay(TerminalProgress& line) : line_(line) {}
  void ShowTitle(std::string_view title) override;
  void ShowCaption(Bar bar, std::string_view caption) override;
  void ShowProgress(Bar bar, Colour colour, std::uint32_t i, std::uint32_t n) override;
  void ShowStatus(std::string_view text) override;
  void ClearDisplay() override;
  void ShowText(int, int, int, Colour, std::string_view) override {}
  void SetDisplayColour(Colour) override {}

 private:
  TerminalProgress& line_;
  std::string captions_[2];
  int percent_[2] = {-1, -1};
  std::chrono::steady_clock::time_point start_[2];
};

class ConsoleInterface final : public UserInterface {
 public:
  /// `progressLine`: the work's progress is drawn on `err` (a terminal).
  ConsoleInterface(std::ostream& out, std::ostream& err, bool progressLine)
      : out_(out), err_(err), progress_(err, progressLine), display_(progress_) {}

  /// Adds the figures of a result to its box's JSON line: the command that
  /// shows the box and the box.
  using ResultFields = std::function<void(int command, const Message& box, JsonLine& line)>;

  /// From now on every box, result path, dialog text and failure is one
  /// JSON object on a line of standard output.
  void UseJson(ResultFields fields);
  bool json() const { return json_; }

  /// A failure of the front end itself (a word that is no command, ...):
  /// "velk: TEXT" on standard error, or its JSON line.
  void ReportError(const std::string& text);

  /// A report of the front end itself ("help", "show"): `text` as it is, or
  /// its JSON line with `fields` added.
  void PrintReport(std::string_view caption, const std::string& text,
                   const std::function<void(JsonLine&)>& fields = {});

  /// What a command of the front end printed on its own streams: as it is,
  /// or in JSON lines, the output under `caption` and the errors (each
  /// starting "velk: ") as failures.
  void ReportOutput(std::string_view caption, const std::string& out, const std::string& err);

  /// The answers for the dialogs of the next command; earlier ones are dropped.
  void Answer(const Request& request);
  int historyCount(HistoryMenu menu) const { return menu == HistoryMenu::Instances ? trainingItems_ : testItems_; }
  bool quitRequested() const { return quit_; }

  std::optional<std::string> ChooseFile(FileKind kind, std::string_view filter,
                                        const std::string& startDirectory) override;
  void RunChoiceDialog(const ChoiceDialog& dialog, int& field) override;
  void RunEditDialog(const EditDialog& dialog, std::vector<std::string>& texts) override;
  void RunTextDialog(const TextDialog& dialog) override;
  void ShowMessage(const Message& message) override;
  void BeginBusy() override {}
  void EndBusy() override {}
  void OpenInViewer(const std::optional<std::string>& path) override;
  void OpenHelp() override;
  void SetMenuCheck(MenuCheck, bool) override {}
  void AppendHistoryItem(HistoryMenu menu, int commandNumber, const std::string& text) override;
  ProgressDisplay& display() override { return display_; }
  WorkProgress* workProgress() override { return &progress_; }
  /// A command ended: its progress line goes.
  void EndProgress() { progress_.Finish(); }
  void Quit() override { quit_ = true; }

 private:
  void WriteJson(const JsonLine& line);

  std::ostream& out_;
  std::ostream& err_;
  TerminalProgress progress_;
  ConsoleDisplay display_;
  bool json_ = false;
  ResultFields resultFields_;
  int command_ = 0;  ///< the command being answered
  std::deque<std::string> files_;
  std::vector<std::string> texts_;
  std::optional<int> choice_;
  int trainingItems_ = 0;
  int testItems_ = 0;
  bool quit_ = false;
};

}  // namespace velk::cli
