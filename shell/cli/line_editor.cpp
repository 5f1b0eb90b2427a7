// libedit's readline interface: one editor per process, as the library has.
#include "shell/cli/line_editor.h"

#include <editline/readline.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace velk::cli {
namespace {

constexpr int kHistoryLines = 1000;

bool IsBlankLine(const char* line) {
  for (; *line != '\0'; ++line) {
    if (*line != ' ' && *line != '\t') return false;
  }
  return true;
}

}  // namespace

std::string HistoryPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/velkarion/history";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/state/velkarion/history";
}

LineEditor::LineEditor(std::string prompt, std::string historyPath)
    : prompt_(std::move(prompt)), historyPath_(std::move(historyPath)) {
  rl_readline_name = "velk";
  using_history();
  stifle_history(kHistoryLines);
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(historyPath_).parent_path(), ignored);
  read_history(historyPath_.c_str());
}

LineEditor::~LineEditor() { write_history(historyPath_.c_str()); }

std::optional<std::string> LineEditor::ReadLine() {
  const std::unique_ptr<char, decltype(&std::free)> line(readline(prompt_.c_str()), &std::free);
  if (!line) return std::nullopt;
  if (!IsBlankLine(line.get())) {
    add_history(line.get());
    write_history(historyPath_.c_str());
  }
  return std::string(line.get());
}

}  // namespace velk::cli
