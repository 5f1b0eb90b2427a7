// What the command words say when they are not a command: the nearest word
// suggested, the arguments named; and the other spellings taken.
#include "shell/cli/command_line.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "shell/cli/help_text.h"
#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "store/settings.h"

namespace velk::cli {
namespace {

// One typed line and the message it must give. The message is compared in full, so a new wording,
// a renamed argument or another suggestion needs its row changed too.
struct MessageCase {
  const char* line;
  const char* error;
};

// The rows cover the kinds of refusal: an unknown word with and without a near one, too few or too
// many arguments, a wrong choice and a line that cannot be split into one command.
TEST(CommandMessagesTest, SuggestAndNameTheArguments) {
  // Arguments in brackets go together: "randomtest d" misses only RESULTPATH, while "randomtest d
  // r 10" has begun the optional group and so misses END STEP. Of too many arguments, the first
  // surplus one is named. A word with nothing near it gets no suggestion, and a choice with
  // nothing near it gets the list of choices instead. Case counts, so "Train" is unknown.
  const MessageCase cases[] = {
      {"craete iris", "unknown command 'craete'; did you mean 'create'?"},
      {"trian", "unknown command 'trian'; did you mean 'train'?"},
      {"Train", "unknown command 'Train'; did you mean 'train'?"},
      {"hepl", "unknown command 'hepl'; did you mean 'help'?"},
      {"frobnicate", "unknown command 'frobnicate'"},
      {"test", "test TESTPATH RESULTPATH: missing TESTPATH RESULTPATH"},
      {"test a.tes", "test TESTPATH RESULTPATH: missing RESULTPATH"},
      {"test a b c", "test TESTPATH RESULTPATH: unexpected argument 'c'"},
      {"train now", "train: unexpected argument 'now'"},
      {"create", "create PATH: missing PATH"},
      {"randomtest d", "randomtest PATH RESULTPATH [START END STEP]: missing RESULTPATH"},
      {"randomtest d r 10", "randomtest PATH RESULTPATH [START END STEP]: missing END STEP"},
      {"randomtest d r 1 2 3 4", "randomtest PATH RESULTPATH [START END STEP]: unexpected argument '4'"},
      {"learning 1 2", "learning ALPHA DELTA EPSILON: missing EPSILON"},
      {"mode velk3", "unknown choice 'velk3' for mode; did you mean 'velk1'?"},
      {"mode fast", "unknown choice 'fast' for mode (one of velk1|velk2)"},
      {"measure squre", "unknown choice 'squre' for measure; did you mean 'square'?"},
      {"measure eucl", "unknown choice 'eucl' for measure; did you mean 'euclidian'?"},
      {"measure", "measure hamming|euclidian|square: missing MEASURE"},
      {"setup", "usage: setup load PATH | setup save PATH"},
      {"setup lod s", "unknown command 'setup lod'; did you mean 'setup load'?"},
      {"setup load", "setup load PATH: missing PATH"},
      {"history", "history train|test K: missing train|test K"},
      {"history trian 1", "unknown choice 'trian' for history; did you mean 'train'?"},
      {"history test", "history train|test K: missing K"},
      {"history test 1 2", "history train|test K: unexpected argument '2'"},
      {"history test 0", "history: K must be a record number from 1"},
      {"help craete", "help: unknown command 'craete'; did you mean 'create'?"},
      {"show all", "show: unexpected argument 'all'"},
      {"train; test", "one command at a time"},
      {"create \"unclosed", "unclosed quote"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedCommand parsed = ParseCommand(c.line);
    EXPECT_EQ(parsed.error, c.error);
    // A refused line must yield neither a request nor a local command. For "train; test" this
    // means that not even the first command is handed on.
    EXPECT_FALSE(parsed.request.has_value());
    EXPECT_FALSE(parsed.local.has_value());
  }
}

// Another spelling must give the same command number and choice as the main word, so code that
// acts on the request needs to know one form only.
TEST(CommandMessagesTest, OtherSpellingsRunTheSystemsWords) {
  const ParsedCommand quit = ParseCommand("quit");
  // The assertion ends the test before the empty optional would be read, and prints the parser's
  // message as the reason.
  ASSERT_TRUE(quit.request.has_value()) << quit.error;
  EXPECT_EQ(quit.request->command, kExitCommand);
  const ParsedCommand euclidean = ParseCommand("measure euclidean");
  ASSERT_TRUE(euclidean.request.has_value()) << euclidean.error;
  EXPECT_EQ(euclidean.request->command, kDistanceMeasureCommand);
  EXPECT_EQ(euclidean.request->choice, Number(Metric::Euclidean));
  // Only as a choice: a path spelt so stays the path.
  const ParsedCommand path = ParseCommand("create euclidean");
  // The word is replaced by its meaning, not by its spelling: the same "euclidean" that is a
  // choice after measure must reach the request unchanged as a file name after create.
  ASSERT_TRUE(path.request.has_value());
  EXPECT_EQ(path.request->files, std::vector<std::string>{"euclidean"});
}

// Both names of a measure must lead to one choice number. A measure added to Metric needs a row
// here to be covered, since the table is written out by hand.
TEST(CommandMessagesTest, EveryMeasureIsTakenByItsOwnNameAndTheSystemsWord) {
  const struct {
    const char* own;
    const char* systems;
    Metric measure;
  } kCases[] = {{"cityblock", "hamming", Metric::CityBlock},
                {"euclidean", "euclidian", Metric::Euclidean},
                {"chebyshev", "square", Metric::Chebyshev}};
  for (const auto& c : kCases) {
    for (const char* word : {c.own, c.systems}) {
      SCOPED_TRACE(word);
      const ParsedCommand parsed = ParseCommand(std::string("measure ") + word);
      ASSERT_TRUE(parsed.request.has_value()) << parsed.error;
      EXPECT_EQ(parsed.request->choice, Number(c.measure));
    }
  }
  // The help names the main words first and the other spellings after "also". The search runs on
  // the wrapped text, so a line break inside this phrase fails the test. A missing help text
  // becomes an empty string and fails here as well.
  EXPECT_NE(CommandHelpText("measure").value_or("").find("one of hamming euclidian square (also cityblock euclidean chebyshev)"),
            std::string::npos);
}

// These lines fill the local part of the parsed command, not the request. The topic is already
// resolved: "help quit" gives "exit", while "help setup" and "help plot" keep a word that stands
// for several forms.
TEST(CommandMessagesTest, HelpAndShowAreTheFrontEndsOwn) {
  struct Case {
    const char* line;
    LocalCommand::Kind kind;
    // Empty when no word follows the command, as for "help" and "show" alone.
    const char* topic;
  };
  const Case cases[] = {
      {"help", LocalCommand::Kind::Help, ""},          {"help create", LocalCommand::Kind::Help, "create"},
      {"help setup load", LocalCommand::Kind::Help, "setup load"}, {"help setup", LocalCommand::Kind::Help, "setup"},
      {"help quit", LocalCommand::Kind::Help, "exit"}, {"help history", LocalCommand::Kind::Help, "history"},
      {"help show", LocalCommand::Kind::Help, "show"}, {"show", LocalCommand::Kind::Show, ""},
      {"help plot", LocalCommand::Kind::Help, "plot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedCommand parsed = ParseCommand(c.line);
    ASSERT_TRUE(parsed.local.has_value()) << parsed.error;
    EXPECT_EQ(parsed.local->kind, c.kind);
    EXPECT_EQ(parsed.local->topic, c.topic);
  }
}

// The word "plot" alone is not a full command, yet asking for its help must give the usage of both
// forms, and the list of all usages must hold them too.
TEST(CommandMessagesTest, HelpForAWordOfSeveralFormsShowsEachForm) {
  const std::optional<std::string> plot = CommandHelpText("plot");
  ASSERT_TRUE(plot.has_value());
  EXPECT_NE(plot->find("plot curve RESULTPATH"), std::string::npos) << *plot;
  EXPECT_NE(plot->find("plot view FEATURE_X FEATURE_Y"), std::string::npos) << *plot;
  const std::string all = CommandUsagesText();
  EXPECT_NE(all.find("plot curve"), std::string::npos);
  EXPECT_NE(all.find("plot view"), std::string::npos);
}

TEST(CommandMessagesTest, CommandNamesHoldEveryRegistryWordOnce) {
  const std::vector<std::string_view> names = CommandNames();
  for (const Command& c : Commands()) {
    if (c.word.empty()) continue;
    // A word with a blank is cut at the blank; without one, find gives npos and substr keeps the
    // whole word. Forms that share a first word therefore share one entry in the names.
    const std::string_view first = c.word.substr(0, c.word.find(' '));
    // A count of exactly 1 catches a name that is missing as well as one listed once per form.
    EXPECT_EQ(std::count(names.begin(), names.end(), first), 1) << first;
  }
  // These words are asked for by name, so they are checked whether or not a registry row holds
  // them.
  for (const char* own : {"help", "show", "history", "quit", "plot"}) {
    EXPECT_EQ(std::count(names.begin(), names.end(), own), 1) << own;
  }
}

}  // namespace
}  // namespace velk::cli
