// Parsing the options and the commands of the headless front end.
#include "shell/cli/command_line.h"

#include <algorithm>
#include <utility>

#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "shell/parameter_ranges.h"
#include "shell/result_history.h"

namespace velk::cli {
namespace {

ParsedCommand Error(std::string text) { return ParsedCommand{std::nullopt, std::move(text)}; }

ParsedCommand Done(Request request) { return ParsedCommand{std::move(request), {}}; }

constexpr std::string_view kHistoryUsage = "history train|test K";

ParsedCommand UsageError(const Command& command) { return Error("usage: " + CommandUsage(command)); }

// A word that only starts two-word commands ("setup"): their usages.
ParsedCommand PartialWordError(const std::string& word) {
  std::string usages;
  for (const Command& c : Commands()) {
    if (WordCount(c.word) > 1 && c.word.substr(0, c.word.find(' ')) == word) {
      usages += (usages.empty() ? "usage: " : " | ") + CommandUsage(c);
    }
  }
  return Error(usages.empty() ? "unknown command '" + word + "'" : usages);
}

// The words after the command word answer its dialogs: paths for the file
// dialogs, texts for the edit dialog, a choice for the choice dialog.
ParsedCommand ParseArguments(const Command& command, const std::vector<std::string>& w) {
  const std::size_t first = WordCount(command.word);
  const std::size_t given = w.size() - first;
  std::size_t required = 0;
  for (const Argument& a : command.arguments) required += a.optional ? 0 : 1;
  if (given != required && given != command.arguments.size()) return UsageError(command);
  Request r;
  r.command = command.number;
  for (std::size_t i = 0; i < given; ++i) {
    const Argument& a = command.arguments[i];
    const std::string& word = w[first + i];
    switch (a.kind) {
      case Argument::Kind::File:
        r.files.push_back(word);
        break;
      case Argument::Kind::Text:
        // Typed values are taken only as the dialog would keep them: the
        // command line does not guess.
        if (a.range) {
          if (const std::string why = CheckTypedValue(word, *a.range); !why.empty()) {
            return Error(std::string(command.word) + ": " + std::string(a.name) + " " + why);
          }
        }
        r.texts.push_back(word);
        break;
      case Argument::Kind::Choice: {
        for (std::size_t k = 0; k < a.choices.size(); ++k) {
          if (word == a.choices[k]) r.choice = static_cast<int>(k);
        }
        if (!r.choice) return Error("unknown choice '" + word + "' for " + std::string(command.word));
        break;
      }
    }
  }
  if (command.number == kRandomTestingCommand && r.texts.size() == 3 && std::stoi(r.texts[0]) > std::stoi(r.texts[1])) {
    return Error("randomtest: START (" + r.texts[0] + ") lies above END (" + r.texts[1] + "): no size would run");
  }
  return Done(std::move(r));
}

ParsedCommand ParseHistory(const std::vector<std::string>& w) {
  if (w.size() != 3 || (w[1] != "train" && w[1] != "test")) return Error("usage: " + std::string(kHistoryUsage));
  int k = 0;
  for (char c : w[2]) {
    if (c < '0' || c > '9' || k > 1000) return Error("history: K must be a record number from 1");
    k = k * 10 + (c - '0');
  }
  if (k < 1) return Error("history: K must be a record number from 1");
  Request r;
  r.historyMenu = w[1] == "train" ? HistoryMenu::Instances : HistoryMenu::Test;
  r.historyItem = k;
  r.command = (w[1] == "train" ? kFirstTrainingItem : kFirstAccuracyItem) - 1 + k;
  return Done(std::move(r));
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool sourceGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--keep-going") {
      o.keepGoing = true;
    } else if (a == "-c" || a == "-f") {
      if (sourceGiven || i + 1 >= args.size()) {
        o.error = sourceGiven ? "give one of -c and -f, once" : a + " needs an argument";
        return o;
      }
      o.source = a == "-c" ? Options::Source::Text : Options::Source::File;
      o.text = args[++i];
      sourceGiven = true;
    } else {
      o.error = "unknown argument '" + a + "'";
      return o;
    }
  }
  return o;
}

std::string UsageText() {
  std::string text =
      "usage: velk [--keep-going] [-c \"CMD; CMD; ...\" | -f SCRIPT]\n"
      "       velk --help | --version\n"
      "Runs workbench commands; without -c or -f they are read from standard input,\n"
      "one a line ('#' starts a comment). Commands:\n";
  const auto line = [&text](std::string usage, std::string_view purpose) {
    constexpr std::size_t kColumn = 44;
    usage.resize(std::max(usage.size() + 1, kColumn), ' ');
    text += "  " + usage + std::string(purpose) + "\n";
  };
  for (const Command& c : Commands()) {
    if (!c.word.empty()) line(CommandUsage(c), c.purpose);
  }
  line(std::string(kHistoryUsage), "show training or test record K again");
  text +=
      "A PATH may be given with or without its extension. The exit status is 1\n"
      "when a command failed; velk stops there unless --keep-going is given.\n";
  return text;
}

std::vector<std::string> SplitWords(std::string_view line, std::string& error) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '"') {
      quoted = true;
      inWord = true;
    } else if (c == '#') {
      break;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (inWord) words.push_back(std::exchange(word, std::string()));
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) error = "unclosed quote";
  if (inWord) words.push_back(word);
  return words;
}

ParsedCommand ParseCommand(std::string_view line) {
  std::string error;
  const std::vector<std::string> w = SplitWords(line, error);
  if (!error.empty()) return Error(error);
  if (w.empty()) return {};
  if (const Command* command = FindCommandByWords(w)) return ParseArguments(*command, w);
  if (w[0] == "history") return ParseHistory(w);
  return PartialWordError(w[0]);
}

std::string CommandTextToScript(std::string_view text) {
  std::string script;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    script += (c == ';' && !quoted) ? '\n' : c;
  }
  return script;
}

}  // namespace velk::cli
