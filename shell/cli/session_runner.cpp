// The loop of the headless front end.
#include "shell/cli/session_runner.h"

#include <ios>
#include <new>
#include <string>

#include "shell/cli/command_tokenizer.h"
#include "shell/cli/help_text.h"
#include "shell/cli/settings_report.h"
#include "shell/named_data_commands.h"

namespace velk::cli {
namespace {

// Runs one request; false when it failed.
bool Run(Application& app, ConsoleInterface& ui, const Request& request) {
  // Checked before anything is dispatched, so a refused request leaves the application untouched.
  // With three records, item 3 passes and item 4 is refused.
  if (request.historyMenu && request.historyItem > ui.historyCount(*request.historyMenu)) {
    ui.ReportError(std::string("there is no ") +
                   (*request.historyMenu == HistoryMenu::Instances ? "training" : "test") + " record " +
                   std::to_string(request.historyItem));
    return false;
  }
  // The request has to be in place before the dispatch, which draws on it for the command's
  // answers.
  ui.Answer(request);
  app.DispatchCommand(request.command);
  ui.EndProgress();
  // An empty request replaces the answers, so that none of them carries over to a later command.
  ui.Answer(Request{});
  return !app.lastCommandFailed();
}

void RunLocal(Application& app, ConsoleInterface& ui, const LocalCommand& local) {
  if (local.kind == LocalCommand::Kind::Ignore) {
    // For the next data set read, as the other choices of named data.
    std::vector<std::string>& ignore = app.workbench().named.options.ignore;
    // The reference reaches into the workbench, so this replaces the whole list there; the new
    // words are not added to the old ones. The word "none" empties it.
    ignore = local.topic == "none" ? std::vector<std::string>() : ParseIgnoreText(local.topic);
    ui.PrintReport("Ignore", "ignore " + (ignore.empty() ? std::string("none") : IgnoreText(ignore)) + "\n");
  } else if (local.kind == LocalCommand::Kind::Show) {
    const Workbench& wb = app.workbench();
    ui.PrintReport("Settings", SettingsText(wb), [&wb](JsonLine& line) { AddSettingsFields(wb, line); });
  } else if (local.topic.empty()) {
    ui.PrintReport("Help", CommandListText());
  } else {
    ui.PrintReport("Help", CommandHelpText(local.topic).value_or(""));
  }
}

// Runs the commands of one line in turn; false when one failed (unless
// keeping going, the rest of the line is left) or the line is refused.
// `where` starts the front end's own error messages ("line 3: ").
bool RunLine(Application& app, ConsoleInterface& ui, const std::string& line, const std::string& where,
             bool keepGoing, const ExtraCommand& extra) {
  // Reports and returns false in one step, so a caller can return the result or store it as the
  // command's outcome.
  const auto refuse = [&](const std::string& error) {
    ui.ReportError(where + error);
    return false;
  };
  const TokenizedLine tokens = TokenizeLine(line);
  // A line that can not be split is refused whole, before its first command runs, even when
  // keeping going.
  if (!tokens.error.empty()) return refuse(tokens.error);
  bool ok = true;
  for (const CommandWords& words : tokens.commands) {
    // Commands that follow a quit on the same line are left unrun, without counting as failures.
    if (ui.quitRequested()) break;
    // The condition tests whether there is an answer, not whether it is true: a command that
    // `extra` took and failed also enters here and is not parsed again. Without an `extra` every
    // command goes on to the parser.
    if (const std::optional<bool> extraDone = extra ? extra(words) : std::nullopt) {
      ok = ok && *extraDone;
      if (!*extraDone && !keepGoing) break;
      continue;
    }
    const ParsedCommand parsed = ParseCommandWords(words);
    bool done = true;
    if (!parsed.error.empty()) {
      done = refuse(parsed.error);
    } else if (parsed.local) {
      RunLocal(app, ui, *parsed.local);
    } else {
      // Relies on the parser giving a request whenever it gives neither an error nor a local
      // command.
      done = Run(app, ui, *parsed.request);
    }
    ok = ok && done;
    if (!done && !keepGoing) break;
  }
  return ok;
}

enum class LineRead { Line, End, TooLong, Failed };

// One line without its '\n'; a last line without one counts. A read the
// system refuses is a failure, not the end of the script.
LineRead ReadScriptLine(std::istream& script, std::string& line) {
  line.clear();
  // Reading from the buffer itself lets an exception thrown by a failed read reach the handlers
  // below; the stream's own read functions would catch it and only set a flag.
  std::streambuf* buffer = script.rdbuf();
  try {
    for (;;) {
      // Kept as an int, so that the end marker stays distinct from every character value.
      const int c = buffer->sbumpc();
      if (c == std::char_traits<char>::eof()) {
        if (script.bad()) return LineRead::Failed;
        // Text ending in a newline gives no extra empty line: "a\nb" and "a\nb\n" both give two
        // lines.
        return line.empty() ? LineRead::End : LineRead::Line;
      }
      if (c == '\n') return LineRead::Line;
      // Tested after the newline and before appending, so a line of exactly kMaxScriptLine
      // characters is still accepted and the next character makes it too long.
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

int RunLines(Application& app, ConsoleInterface& ui, const LineSource& nextLine, bool keepGoing,
             const ExtraCommand& extra) {
  int status = 0;
  for (long number = 1; !ui.quitRequested(); ++number) {
    const std::optional<std::string> line = nextLine();
    if (!line) break;
    if (!RunLine(app, ui, *line, "line " + std::to_string(number) + ": ", keepGoing, extra)) {
      status = 1;
      if (!keepGoing) break;
    }
  }
  return status;
}

int RunScript(Application& app, ConsoleInterface& ui, std::istream& script, bool keepGoing,
              const ExtraCommand& extra, std::string_view scriptName) {
  // RunLines only learns that the input ended; the reason leaves the lambda through this variable.
  // A plain end is stored too but reported by neither test below.
  LineRead trouble = LineRead::Line;
  long number = 0;
  const int status = RunLines(app, ui, [&]() -> std::optional<std::string> {
    std::string line;
    // Counted before the read, so the number names the line that could not be read, in step with
    // the count RunLines keeps for its own messages.
    ++number;
    const LineRead read = ReadScriptLine(script, line);
    if (read == LineRead::Line) return line;
    trouble = read;
    return std::nullopt;
  }, keepGoing, extra);
  const std::string name(scriptName);
  if (trouble == LineRead::TooLong) {
    ui.ReportError("line " + std::to_string(number) + " of " + name + " is longer than " +
                   std::to_string(kMaxScriptLine) + " characters");
    // Status 2 takes the place of whatever the commands already run had given, 0 or 1.
    return 2;
  }
  if (trouble == LineRead::Failed) {
    ui.ReportError("can not read " + name + " (line " + std::to_string(number) + ")");
    return 2;
  }
  return status;
}

int RunInteractive(Application& app, ConsoleInterface& ui, const LineSource& nextLine, const ExtraCommand& extra) {
  int status = 0;
  while (!ui.quitRequested()) {
    const std::optional<std::string> line = nextLine();
    if (!line) break;
    // Overwritten by each line, not accumulated: a line that succeeds after a failed one brings
    // the status back to 0. Keeping going is on, so the rest of a line runs after a failure.
    status = RunLine(app, ui, *line, "", true, extra) ? 0 : 1;
  }
  return status;
}

}  // namespace velk::cli
