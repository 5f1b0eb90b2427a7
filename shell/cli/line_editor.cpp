// libedit's readline interface: one editor per process, as the library has.
#include "shell/cli/line_editor.h"

#include <editline/readline.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "shell/cli/prompt_completion.h"

namespace velk::cli {
namespace {

// Wraps libedit's line reading, history and Tab completion. The constructor registers CompleteWord
// and loads the history before ReadLine first prompts. While readline waits, Tab calls
// CompleteWord, which fills the shared candidate list that NextCandidate then walks. That list and
// libedit's settings belong to the whole process, not to one editor object.
constexpr int kHistoryLines = 1000;

bool IsBlankLine(const char* line) {
  for (; *line != '\0'; ++line) {
    if (*line != ' ' && *line != '\t') return false;
  }
  return true;
}

// The words Tab offers for the word being typed, between the calls of
// libedit's generator.
std::vector<std::string>& Candidates() {
  static std::vector<std::string> candidates;
  return candidates;
}

char* NextCandidate(const char* text, int state) {
  static std::size_t next = 0;
  // The library passes 0 on the first call for a word and another value after that, so the
  // position restarts with each completion.
  if (state == 0) next = 0;
  const std::string_view typed(text);
  while (next < Candidates().size()) {
    const std::string& word = Candidates()[next++];
    // The library frees each match with free, so it needs a malloc'ed copy. An empty typed word
    // matches every candidate.
    if (word.compare(0, typed.size(), typed) == 0) return strdup(word.c_str());
  }
  return nullptr;
}

// Words where the line wants one; elsewhere the files the argument names
// and the folders, a folder ending in '/' and waiting for the rest.
char** CompleteWord(const char* text, int start, int) {
  const std::string_view before(rl_line_buffer, static_cast<std::size_t>(start));
  const std::optional<std::vector<std::string>> words = PromptCompletions(before);
  Candidates() = words ? *words : FileCompletions(text, PromptFileExtensions(before));
  rl_attempted_completion_over = 1;
  const std::string_view typed(text);
  std::size_t matching = 0;
  bool folder = false;
  for (const std::string& candidate : Candidates()) {
    if (candidate.compare(0, typed.size(), typed) != 0) continue;
    ++matching;
    folder = !candidate.empty() && candidate.back() == '/';
  }
  rl_completion_append_character = matching == 1 && folder ? '\0' : ' ';
  return rl_completion_matches(text, NextCandidate);
}

}  // namespace

std::string HistoryPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // Only an absolute path is accepted; a relative or empty value falls through to HOME.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/velkarion/history";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.local/state/velkarion/history";
}

LineEditor::LineEditor(std::string prompt, std::string historyPath)
    : prompt_(std::move(prompt)), historyPath_(std::move(historyPath)) {
  rl_readline_name = "velk";
  rl_attempted_completion_function = CompleteWord;
  using_history();
  stifle_history(kHistoryLines);
  // The error_code overload reports a failure here instead of throwing out of the constructor.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(historyPath_).parent_path(), ignored);
  read_history(historyPath_.c_str());
}

LineEditor::~LineEditor() { write_history(historyPath_.c_str()); }

std::optional<std::string> LineEditor::ReadLine() {
  const std::unique_ptr<char, decltype(&std::free)> line(readline(prompt_.c_str()), &std::free);
  if (!line) {
    // Ctrl-D leaves the cursor after the prompt: the shell's next prompt
    // starts on a line of its own.
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return std::nullopt;
  }
  if (!IsBlankLine(line.get())) {
    add_history(line.get());
    write_history(historyPath_.c_str());
  }
  return std::string(line.get());
}

}  // namespace velk::cli
