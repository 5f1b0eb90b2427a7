// velk: the workbench without a window. Runs menu commands given with -c, in
// a script (-f), on standard input or at the prompt when that is a terminal,
// through the same dispatcher and setup file as the window.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/application.h"
#include "shell/cli/command_line.h"
#include "shell/cli/console_interface.h"
#include "shell/cli/help_text.h"
#include "shell/cli/json_line.h"
#include "shell/cli/line_editor.h"
#include "shell/cli/result_fields.h"
#include "shell/cli/session_runner.h"
#include "shell/cli/threads_environment.h"
#include "store/atomic_file.h"
#include "store/temporary_files.h"
#ifdef VELK_HAS_PLOT
#include "shell/plot/plot_command.h"
#endif

namespace {

// Printed once above the first prompt.
constexpr const char* kGreeting =
    "Type 'help' for the commands, 'help COMMAND' for one; 'exit' or Ctrl-D ends.\n";

// `path`, or standard input when null, names a folder: reading it fails.
bool IsFolder(const char* path) {
  struct stat info {};
  const int got = path ? ::stat(path, &info) : ::fstat(STDIN_FILENO, &info);
  return got == 0 && S_ISDIR(info.st_mode);
}

// A failure before any command ran: on standard error, and with --json also
// as the one JSON line a caller reads. Returns `status`.
int Refuse(bool json, const std::string& text, int status, const std::string& after = {}) {
  if (json) {
    std::cout << velk::cli::JsonLine().Add("caption", "velk").Add("text", text).Add("ok", false).str() << "\n"
              << std::flush;
  }
  std::cerr << "velk: " << text << "\n" << after;
  return status;
}

// --json among the words, also when they could not be parsed.
bool AsksForJson(const std::vector<std::string>& args) {
  for (const std::string& word : args) {
    if (word == "--") break;
    if (word == "--json") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velk::cli;
  velk::IgnoreFileSizeSignal();
  // Before any thread starts: an interrupt or termination removes the
  // temporaries of the files being written.
  velk::RemoveTemporariesOnSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  // "velk plot ..." is the one-command script "plot ...".
  if (!args.empty() && args[0] == "plot") {
    std::string command;
    for (const std::string& word : args) command += (command.empty() ? "\"" : " \"") + word + "\"";
    args = {"-c", command};
  }
  const Options options = ParseOptions(args);
  const bool json = options.json || (!options.error.empty() && AsksForJson(args));
  if (!options.error.empty()) return Refuse(json, options.error, 2, UsageText());
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.commands) {
    std::cout << CommandUsagesText();
    return 0;
  }
  if (options.fileKinds) {
    std::cout << FileKindsText();
    return 0;
  }
  if (options.version) {
    std::cout << "velk 1.1\n";
    return 0;
  }

  std::istringstream text;
  std::ifstream file;
  std::istream* script = &std::cin;
  std::string scriptName = "standard input";
  if (options.source == Options::Source::Text) {
    text.str(options.text);
    script = &text;
    scriptName = "the commands of -c";
  } else if (options.source == Options::Source::File) {
    scriptName = "the script " + options.text;
    if (IsFolder(options.text.c_str())) return Refuse(json, "can not read " + scriptName + ": it is a folder", 2);
    file.open(options.text);
    if (!file) return Refuse(json, "can not open the script " + options.text, 2);
    script = &file;
  } else if (IsFolder(nullptr)) {
    return Refuse(json, "can not read standard input: it is a folder", 2);
  }

  ConsoleInterface ui(std::cout, std::cerr, isatty(STDERR_FILENO) == 1 && !options.json);
  velk::Application app(ui);
  if (options.json) {
    ui.UseJson([&app](int, const velk::Message&, JsonLine& line) { AddResultFields(app, line); });
  }
  app.Start();
  // A job engine gives each job its processors through the environment
  // (scripts/velk_jobs.sbatch sets it from --cpus-per-task).
  if (const std::string error = velk::cli::ApplyThreadsFromEnvironment(app.workbench()); !error.empty()) {
    std::cerr << "velk: " << error << "\n";
    return 2;
  }
  ExtraCommand extra;
#ifdef VELK_HAS_PLOT
  extra = [&app, &ui](const std::vector<std::string>& words) {
    std::ostringstream out, err;
    const std::optional<bool> done = velk::RunPlotCommand(words, app.workbench(), out, err);
    ui.ReportOutput("Plot", out.str(), err.str());
    return done;
  };
#endif
  if (options.source == Options::Source::Stdin && isatty(STDIN_FILENO) == 1) {
    LineEditor editor("velk> ", HistoryPath());
    if (!options.json) std::cout << kGreeting << std::flush;
    return RunInteractive(app, ui, [&editor] { return editor.ReadLine(); }, extra);
  }
  const int status = RunScript(app, ui, *script, options.keepGoing, extra, scriptName);
  // Standard input goes through stdio, which keeps a read error to itself.
  if (status != 2 && script == &std::cin && std::ferror(stdin)) {
    return Refuse(json, "can not read standard input", 2);
  }
  return status;
}
