// The prompt of an interactive session: line editing and a history kept
// between sessions, through libedit.
#pragma once

#include <optional>
#include <string>

namespace velk::cli {

/// $XDG_STATE_HOME/velkarion/history, by default ~/.local/state/velkarion/history.
std::string HistoryPath();

/// Reads lines at a prompt on the terminal. The history file is read at the
/// start and written after each line, its folder created when missing; one
/// that cannot be read or written leaves the session without saved history.
class LineEditor {
 public:
  LineEditor(std::string prompt, std::string historyPath);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  /// The next line without its line end; nothing at the end of the input (Ctrl-D).
  std::optional<std::string> ReadLine();

 private:
  std::string prompt_;
  std::string historyPath_;
};

}  // namespace velk::cli
