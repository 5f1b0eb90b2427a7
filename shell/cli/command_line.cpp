// Parsing the options and the commands of the headless front end.
#include "shell/cli/command_line.h"

#include <map>
#include <utility>

#include "shell/cli/command_tokenizer.h"

namespace velk::cli {
namespace {

struct Simple {
  int command;
  std::size_t files;  // number of PATH words
};

// Commands whose words are just their paths.
const std::map<std::string, Simple, std::less<>>& SimpleCommands() {
  static const std::map<std::string, Simple, std::less<>> commands = {
      {"create", {40012, 1}},   {"load", {40003, 1}},     {"save", {40004, 1}},
      {"train", {40005, 0}},    {"test", {40006, 2}},     {"classify", {40007, 2}},
      {"batch", {40026, 2}},    {"extract", {40008, 1}},  {"import", {40021, 1}},
      {"displayinfo", {40020, 0}}, {"showfiles", {40025, 0}}, {"resources", {40017, 0}},
      {"memory", {40016, 0}},   {"about", {40001, 0}},    {"exit", {40002, 0}},
  };
  return commands;
}

ParsedCommand Error(std::string text) { return ParsedCommand{std::nullopt, std::move(text)}; }

ParsedCommand Done(Request request) { return ParsedCommand{std::move(request), {}}; }

ParsedCommand ParseChoice(const std::vector<std::string>& w, int command,
                          const std::vector<std::string>& names) {
  if (w.size() != 2) return Error(w[0] + " takes one of its choices");
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (w[1] == names[i]) {
      Request r;
      r.command = command;
      r.choice = static_cast<int>(i);
      return Done(std::move(r));
    }
  }
  return Error("unknown choice '" + w[1] + "' for " + w[0]);
}

ParsedCommand ParseHistory(const std::vector<std::string>& w) {
  if (w.size() != 3 || (w[1] != "train" && w[1] != "test")) return Error("usage: history train|test K");
  int k = 0;
  for (char c : w[2]) {
    if (c < '0' || c > '9' || k > 1000) return Error("history: K must be a record number from 1");
    k = k * 10 + (c - '0');
  }
  if (k < 1) return Error("history: K must be a record number from 1");
  Request r;
  r.historyMenu = w[1] == "train" ? HistoryMenu::Instances : HistoryMenu::Test;
  r.historyItem = k;
  r.command = (w[1] == "train" ? 9100 : 8100) + k;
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
    } else if (a == "--json") {
      o.json = true;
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
  return "usage: velk [--keep-going] [-c \"CMD; CMD; ...\" | -f SCRIPT]\n"
         "       velk --help | --version\n"
         "Runs workbench commands; without -c or -f they are read from standard input,\n"
         "one a line ('#' starts a comment). Commands:\n"
         "  create PATH            load PATH              save PATH\n"
         "  train                  test TESTPATH RESULTPATH\n"
         "  classify CLSPATH RESULTPATH\n"
         "  randomtest PATH RESULTPATH [START END STEP]\n"
         "  batch LISTPATH RESULTPATH                     extract RESULTPATH\n"
         "  import PATH            learning ALPHA DELTA EPSILON    runs N\n"
         "  mode velk1|velk2       measure hamming|euclidian|square\n"
         "  displayinfo            showfiles              (toggle the switch)\n"
         "  setup load PATH        setup save PATH\n"
         "  resources              memory                 about\n"
         "  history train K        history test K         exit\n"
         "A PATH may be given with or without its extension. The exit status is 1\n"
         "when a command failed; velk stops there unless --keep-going is given.\n";
}

ParsedCommand ParseCommand(std::string_view line) {
  const TokenizedLine tokens = TokenizeLine(line);
  if (!tokens.error.empty()) return Error(tokens.error);
  if (tokens.commands.empty()) return {};
  if (tokens.commands.size() > 1) return Error("one command at a time");
  return ParseCommandWords(tokens.commands.front());
}

ParsedCommand ParseCommandWords(std::vector<std::string> w) {
  if (w.empty()) return {};
  if (w[0] == "quit") w[0] = "exit";
  const std::string& name = w[0];
  if (const auto it = SimpleCommands().find(name); it != SimpleCommands().end()) {
    if (w.size() != it->second.files + 1) {
      return Error(name + " takes " + std::to_string(it->second.files) + " argument" +
                   (it->second.files == 1 ? "" : "s"));
    }
    Request r;
    r.command = it->second.command;
    r.files.assign(w.begin() + 1, w.end());
    return Done(std::move(r));
  }
  if (name == "randomtest") {
    if (w.size() != 3 && w.size() != 6) return Error("usage: randomtest PATH RESULTPATH [START END STEP]");
    Request r;
    r.command = 40013;
    r.files.assign(w.begin() + 1, w.begin() + 3);
    r.texts.assign(w.begin() + 3, w.end());
    return Done(std::move(r));
  }
  if (name == "learning" || name == "runs") {
    const std::size_t n = name == "learning" ? 3 : 1;
    if (w.size() != n + 1) return Error(name == "learning" ? "usage: learning ALPHA DELTA EPSILON" : "usage: runs N");
    Request r;
    r.command = name == "learning" ? 40010 : 40014;
    r.texts.assign(w.begin() + 1, w.end());
    return Done(std::move(r));
  }
  if (name == "mode") return ParseChoice(w, 40009, {"velk1", "velk2"});
  if (name == "measure") return ParseChoice(w, 40019, {"hamming", "euclidian", "square"});
  if (name == "setup") {
    if (w.size() != 3 || (w[1] != "load" && w[1] != "save")) return Error("usage: setup load|save PATH");
    Request r;
    r.command = w[1] == "load" ? 40022 : 40023;
    r.files = {w[2]};
    return Done(std::move(r));
  }
  if (name == "history") return ParseHistory(w);
  return Error("unknown command '" + name + "'");
}

}  // namespace velk::cli
