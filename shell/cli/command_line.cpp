// Parsing the options and the commands of the headless front end.
#include "shell/cli/command_line.h"

#include <algorithm>
#include <utility>

#include "shell/cli/command_tokenizer.h"
#include "shell/cli/front_end_commands.h"
#include "shell/cli/suggestion.h"
#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "shell/parameter_ranges.h"
#include "shell/result_history.h"

namespace velk::cli {
namespace {

// Turns the front end's arguments into Options and one command's words into a ParsedCommand,
// without running or printing anything. ParseCommand splits a line and passes its words to
// ParseCommandWords, which tries the command registry first, then the words the front end handles
// itself, and last the incomplete two-word commands. The outcome is a request for the dispatcher,
// a local command or an error text; with all three empty there was nothing to do. Problems are
// returned as text, with a suggestion where a similar word is found.
constexpr std::string_view kHistoryUsage = "history train|test K";

// Error, Done and Local each fill exactly one of the three members, so callers can tell the
// outcome by which one is set.
ParsedCommand Error(std::string text) { return ParsedCommand{std::nullopt, std::move(text), {}}; }

ParsedCommand Done(Request request) { return ParsedCommand{std::move(request), {}, {}}; }

ParsedCommand Local(LocalCommand::Kind kind, std::string topic = {}) {
  return ParsedCommand{std::nullopt, {}, LocalCommand{kind, std::move(topic)}};
}

// Without a blank, find gives npos and substr keeps the whole word, so one-word commands need no
// special case.
std::string_view FirstWord(std::string_view word) { return word.substr(0, word.find(' ')); }

// Appends `item` to a list of words separated by `separator`.
void AddTo(std::string& list, std::string_view item, char separator) {
  if (!list.empty()) list += separator;
  list += item;
}

// Joins the half-open range from `from` up to but not including `to`.
std::string Joined(const std::vector<std::string>& w, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) AddTo(text, w[i], ' ');
  return text;
}

// The hint starts with its own "; " so it can be appended to a finished message. It is empty when
// nothing is close, which ChoiceError uses as its test.
std::string DidYouMean(std::string_view word, const std::vector<std::string_view>& candidates) {
  const std::optional<std::string> suggestion = Suggest(word, candidates);
  return suggestion ? "; did you mean '" + *suggestion + "'?" : "";
}

std::string UnknownCommand(const std::string& word) {
  return "unknown command '" + word + "'" + DidYouMean(word, CommandNames());
}

// A two-word command's first word ("setup"): its second words.
std::vector<std::string_view> SecondWords(std::string_view first) {
  std::vector<std::string_view> words;
  for (const Command& c : Commands()) {
    // The extra 1 skips the blank: for "setup", six characters are dropped and the second word
    // remains.
    if (WordCount(c.word) == 2 && FirstWord(c.word) == first) words.push_back(c.word.substr(first.size() + 1));
  }
  return words;
}

// For a first word that begins some two-word command when the whole did not match. With a second
// word given, the pair is compared with the full names of that family; alone, it gets the usage of
// every member, as "usage: A | B".
ParsedCommand PartialWordError(const std::vector<std::string>& w) {
  if (w.size() > 1) {
    // Owns the strings that the views passed to DidYouMean point into, so it has to outlive that
    // call.
    std::vector<std::string> full;
    for (const Command& c : Commands()) {
      if (FirstWord(c.word) == w[0]) full.emplace_back(c.word);
    }
    const std::string given = w[0] + " " + w[1];
    return Error("unknown command '" + given + "'" +
                 DidYouMean(given, std::vector<std::string_view>(full.begin(), full.end())));
  }
  std::string usages;
  for (const Command& c : Commands()) {
    if (FirstWord(c.word) == w[0]) usages += (usages.empty() ? "usage: " : " | ") + CommandUsage(c);
  }
  return Error(usages);
}

// Names the nearest choice when there is one, and otherwise lists them all, separated by '|'.
std::string ChoiceError(const std::string& word, std::string_view command,
                        const std::vector<std::string_view>& choices) {
  const std::string hint = DidYouMean(word, choices);
  if (!hint.empty()) return "unknown choice '" + word + "' for " + std::string(command) + hint;
  std::string all;
  for (std::string_view c : choices) AddTo(all, c, '|');
  return "unknown choice '" + word + "' for " + std::string(command) + " (one of " + all + ")";
}

// The words after the command word answer its dialogs: paths for the file
// dialogs, texts for the edit dialog, a choice for the choice dialog. A
// wrong count names what is missing or the first word too many.
ParsedCommand ParseArguments(const Command& command, const std::vector<std::string>& w) {
  // The command's own words come first, so argument i is w[first + i]. The command must already
  // have matched w; with fewer words than that the unsigned subtraction below would wrap.
  const std::size_t first = WordCount(command.word);
  const std::size_t given = w.size() - first;
  const std::size_t all = command.arguments.size();
  std::size_t required = 0;
  for (const Argument& a : command.arguments) required += a.optional ? 0 : 1;
  if (given > all) return Error(CommandUsage(command) + ": unexpected argument '" + w[first + all] + "'");
  // Optional arguments come all together or not at all. With randomtest's two required and five in
  // total, one word reports RESULTPATH as missing, while three words report END STEP. This counts
  // on required arguments standing before optional ones.
  if (given != required && given != all) {
    std::string missing;
    for (std::size_t i = given; i < (given < required ? required : all); ++i) {
      AddTo(missing, command.arguments[i].name, ' ');
    }
    return Error(CommandUsage(command) + ": missing " + missing);
  }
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
        const std::string_view spelt = ChoiceSpelling(word);
        for (std::size_t k = 0; k < a.choices.size(); ++k) {
          // What is kept is the position, which the console later uses as a button index, so an
          // argument's choices must be in the order of the dialog's buttons.
          if (spelt == a.choices[k]) r.choice = static_cast<int>(k);
        }
        if (!r.choice) {
          return Error(ChoiceError(word, command.word, std::vector<std::string_view>(a.choices.begin(), a.choices.end())));
        }
        break;
      }
    }
  }
  // Three texts means the optional ones were given. std::stoi throws on text that is no number, so
  // this relies on the range check above having passed START and END. Equal bounds are accepted;
  // 90 with 10 is refused.
  if (command.number == kRandomTestingCommand && r.texts.size() == 3 && std::stoi(r.texts[0]) > std::stoi(r.texts[1])) {
    return Error("randomtest: START (" + r.texts[0] + ") lies above END (" + r.texts[1] + "): no size would run");
  }
  return Done(std::move(r));
}

ParsedCommand ParseHistory(const std::vector<std::string>& w) {
  const std::string usage(kHistoryUsage);
  if (w.size() == 1) return Error(usage + ": missing train|test K");
  if (w[1] != "train" && w[1] != "test") return Error(ChoiceError(w[1], "history", {"train", "test"}));
  if (w.size() == 2) return Error(usage + ": missing K");
  if (w.size() > 3) return Error(usage + ": unexpected argument '" + w[3] + "'");
  int k = 0;
  for (char c : w[2]) {
    // Testing k before the multiplication keeps it far from overflow: at most 1000 * 10 + 9 is
    // ever computed. A sign or any other character that is not a digit is refused here as well.
    if (c < '0' || c > '9' || k > 1000) return Error("history: K must be a record number from 1");
    k = k * 10 + (c - '0');
  }
  // Catches "0" and an empty quoted word, for which the loop leaves k at 0.
  if (k < 1) return Error("history: K must be a record number from 1");
  Request r;
  r.historyMenu = w[1] == "train" ? HistoryMenu::Instances : HistoryMenu::Test;
  r.historyItem = k;
  // K counts from 1, hence the -1: "history train 1" is the first training item itself, and
  // "history train 3" lies two above it.
  r.command = (w[1] == "train" ? kFirstTrainingItem : kFirstAccuracyItem) - 1 + k;
  return Done(std::move(r));
}

// "help" alone, or "help COMMAND" for one the front end knows.
ParsedCommand ParseHelp(const std::vector<std::string>& w) {
  if (w.size() == 1) return Local(LocalCommand::Kind::Help);
  std::vector<std::string> topic(w.begin() + 1, w.end());
  // Brought to the registry's spelling first, as ParseCommandWords does, so help knows a command
  // by the same forms that run it.
  topic[0] = std::string(CommandSpelling(topic[0]));
  if (const Command* command = FindCommandByWords(topic)) {
    return Local(LocalCommand::Kind::Help, std::string(command->word));
  }
  for (const FrontEndCommand& c : FrontEndCommands()) {
    if (c.word == topic[0]) return Local(LocalCommand::Kind::Help, std::string(c.word));
  }
  // The first word of a two-word command is a topic of its own, standing for the whole family.
  if (!SecondWords(topic[0]).empty()) return Local(LocalCommand::Kind::Help, topic[0]);
  return Error("help: " + UnknownCommand(Joined(w, 1, w.size())));
}

}  // namespace

// Expects the arguments without the program name, since the first one is already read as an
// option. Parsing stops at the first error, and what was set before it stays in the result, so
// callers must look at `error`.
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
    } else if (a == "--commands") {
      o.commands = true;
    } else if (a == "--file-kinds") {
      o.fileKinds = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "-c" || a == "-f") {
      // One script source at most. A second -c or -f is reported as such even when its argument is
      // missing too.
      if (sourceGiven || i + 1 >= args.size()) {
        o.error = sourceGiven ? "give one of -c and -f, once" : a + " needs an argument";
        return o;
      }
      o.source = a == "-c" ? Options::Source::Text : Options::Source::File;
      // The increment consumes the argument, so a script text or path may itself begin with '-'.
      o.text = args[++i];
      sourceGiven = true;
    } else {
      o.error = "unknown argument '" + a + "'";
      // Words after the text of -c are most often its own, left outside
      // the quotes (velk -c create data/iris).
      if (o.source == Options::Source::Text && i >= 2 && args[i - 2] == "-c" && a.rfind('-', 0) != 0) {
        // Applies only when the stray word directly follows the -c text. For -c create data/iris
        // the text is "create" and the message proposes "create data/iris"; collecting stops at
        // the next word beginning with '-'.
        std::string text = o.text;
        for (std::size_t j = i; j < args.size() && args[j].rfind('-', 0) != 0; ++j) text += " " + args[j];
        o.error += "; the commands of -c are one argument, in quotes: velk -c \"" + text + "\"";
      }
      return o;
    }
  }
  return o;
}

ParsedCommand ParseCommand(std::string_view line) {
  const TokenizedLine tokens = TokenizeLine(line);
  if (!tokens.error.empty()) return Error(tokens.error);
  // A blank or comment-only line is not an error: the result has no request, no local command and
  // no error text.
  if (tokens.commands.empty()) return {};
  if (tokens.commands.size() > 1) return Error("one command at a time");
  return ParseCommandWords(tokens.commands.front());
}

// Takes its own copy of the words because the first is rewritten to its registry spelling before
// any lookup.
ParsedCommand ParseCommandWords(std::vector<std::string> w) {
  if (w.empty()) return {};
  w[0] = std::string(CommandSpelling(w[0]));
  if (const Command* command = FindCommandByWords(w)) return ParseArguments(*command, w);
  if (w[0] == "history") return ParseHistory(w);
  if (w[0] == "help") return ParseHelp(w);
  if (w[0] == "ignore") {
    // The names must form one word, separated by commas; a list with bare blanks arrives as
    // several words and gets the usage text.
    if (w.size() != 2) return Error("usage: ignore NAME[,NAME...] | ignore none");
    return Local(LocalCommand::Kind::Ignore, w[1]);
  }
  if (w[0] == "show") {
    return w.size() == 1 ? Local(LocalCommand::Kind::Show) : Error("show: unexpected argument '" + w[1] + "'");
  }
  // Comes after every complete command, so a word that works on its own is not taken for half of a
  // longer one.
  if (!SecondWords(w[0]).empty()) return PartialWordError(w);
  return Error(UnknownCommand(w[0]));
}

std::vector<std::string_view> CommandNames() {
  std::vector<std::string_view> names;
  const auto add = [&names](std::string_view name) {
    // Commands of one family share their first word, so only its first appearance is added. The
    // registry's order is kept, with the front end's own words at the end.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const Command& c : Commands()) {
    if (!c.word.empty()) add(FirstWord(c.word));
  }
  for (const FrontEndCommand& c : FrontEndCommands()) add(c.word);
  return names;
}

}  // namespace velk::cli
