// The loop of the headless front end.
#include "shell/cli/session_runner.h"

#include <ios>
#include <new>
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

enum class LineRead { Line, End, TooLong, Failed };

// One line without its '\n'; a last line without one counts. A read the
// system refuses is a failure, not the end of the script.
LineRead ReadScriptLine(std::istream& script, std::string& line) {
  line.clear();
  std::streambuf* buffer = script.rdbuf();
  try {
    for (;;) {
      const int c = buffer->sbumpc();
      if (c == std::char_traits<char>::eof()) {
        if (script.bad()) return LineRead::Failed;
        return line.empty() ? LineRead::End : LineRead::Line;
      }
      if (c == '\n') return LineRead::Line;
      if (line.size() == kMaxScriptLine) return LineRead::TooLong;
      line += static_cast<char>(c);
    }
  } catch (const std::ios_base::failure&) {
    return LineRead::Failed;
  } catch (const std::bad_alloc&) {
    return LineRead::TooLong;
  }
}

}  // namespace

int RunScript(Application& app, ConsoleInterface& ui, std::istream& script, bool keepGoing, std::ostream& err,
              const ExtraCommand& extra, std::string_view scriptName) {
  int status = 0;
  std::string line;
  for (long number = 1; !ui.quitRequested(); ++number) {
    const LineRead read = ReadScriptLine(script, line);
    if (read == LineRead::End) break;
    if (read == LineRead::TooLong) {
      err << "velk: line " << number << " of " << scriptName << " is longer than " << kMaxScriptLine
          << " characters\n";
      return 2;
    }
    if (read == LineRead::Failed) {
      err << "velk: can not read " << scriptName << " (line " << number << ")\n";
      return 2;
    }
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
