// A program run on a pseudo-terminal, as a user at a terminal would run it:
// what it prints is read back, lines are typed into it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velk::cli::testing {

class PseudoTerminal {
 public:
  /// Starts `argv` with `environment` ("NAME=value", the whole environment)
  /// on a new pseudo-terminal: its standard input, output and error.
  PseudoTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool started() const { return child_ > 0; }

  /// Types `text` (a line end included where wanted) once the program reads
  /// the terminal key by key, as at its prompt: keys typed before that would
  /// reach it through the terminal's own line editing (Ctrl-D there is no
  /// key but an end of input that the program may never see).
  void Type(const std::string& text);
  /// Presses Ctrl-C now, whatever the program does: the terminal sends it
  /// SIGINT.
  void Interrupt();

  /// Reads until the output since the last call holds `text`; true when it
  /// came, false when the program ended or went quiet for 30 seconds first.
  /// What was read is in output().
  bool WaitFor(const std::string& text);
  const std::string& output() const { return output_; }

  /// Waits for the program to end; its exit status, or -1 when killed.
  int Wait();

 private:
  int master_ = -1;
  pid_t child_ = -1;
  std::string output_;    ///< since the last WaitFor
  std::string pending_;   ///< read past the text waited for
};

}  // namespace velk::cli::testing
