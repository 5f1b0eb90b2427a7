// The loop of the headless front end.
#include "shell/cli/session_runner.h"

#include <string>

namespace velk::cli {
namespace {

// Runs one request; false when it failed.
bool Run(Application& app, ConsoleInterface& ui, const Request& request, std::ostream& err) {
  if (request.historyMenu && request.historyItem > ui.historyCount(*request.historyMenu)) {
    err << "velk: there is no " << (*request.historyMenu == HistoryMenu::Instances ? "training" : "test")
        << " record " << request.historyItem << "\n";
    return false;
  }
  ui.Answer(request);
  app.DispatchCommand(request.command);
  ui.Answer(Request{});
  return !app.lastCommandFailed();
}

}  // namespace

int RunScript(Application& app, ConsoleInterface& ui, std::istream& script, bool keepGoing, std::ostream& err,
              const ExtraCommand& extra) {
  int status = 0;
  std::string line;
  for (long number = 1; !ui.quitRequested() && std::getline(script, line); ++number) {
    std::string splitError;
    const std::vector<std::string> words = extra ? SplitWords(line, splitError) : std::vector<std::string>();
    const std::optional<bool> extraDone = splitError.empty() && !words.empty() ? extra(words) : std::nullopt;
    const ParsedCommand parsed = extraDone ? ParsedCommand{} : ParseCommand(line);
    bool ok = extraDone.value_or(true);
    if (extraDone) {
      // run by the extra command
    } else if (!parsed.error.empty()) {
      err << "velk: line " << number << ": " << parsed.error << "\n";
      ok = false;
    } else if (parsed.request) {
      ok = Run(app, ui, *parsed.request, err);
    }
    if (!ok) {
      status = 1;
      if (!keepGoing) break;
    }
  }
  return status;
}

}  // namespace velk::cli
