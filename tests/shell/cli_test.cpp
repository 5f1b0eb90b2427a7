// The headless front end: its options and command words, the console
// services, and a whole session run through the script runner.
#include <gtest/gtest.h>

#include <sstream>

#include "shell/cli/command_line.h"
#include "shell/cli/console_interface.h"
#include "shell/cli/session_runner.h"
#include "shell/command_numbers.h"
#include "tests/support/test_support.h"

namespace velk::cli {
namespace {

using Words = std::vector<std::string>;

// An empty argument list leaves the source at standard input. The option -c takes the next word as
// the commands and -f takes it as a file name. "train; exit" stays one text here; splitting it at
// the semicolon is not the work of option parsing.
TEST(OptionsTest, Sources) {
  EXPECT_EQ(ParseOptions({}).source, Options::Source::Stdin);
  const Options c = ParseOptions({"--keep-going", "-c", "train; exit"});
  EXPECT_EQ(c.source, Options::Source::Text);
  EXPECT_EQ(c.text, "train; exit");
  EXPECT_TRUE(c.keepGoing);
  const Options f = ParseOptions({"-f", "s.txt"});
  EXPECT_EQ(f.source, Options::Source::File);
  EXPECT_EQ(f.text, "s.txt");
  EXPECT_TRUE(ParseOptions({"--help"}).help);
  EXPECT_TRUE(ParseOptions({"--version"}).version);
}

TEST(OptionsTest, Refused) {
  // The lists are refused for different reasons: -c and -f without their value, two sources at
  // once, an unknown option, and a command word given without -c. Each list holds at least one
  // word, which args.front() below relies on.
  for (const Words& args : {Words{"-c"}, Words{"-f"}, Words{"-c", "a", "-f", "b"}, Words{"--bogus"}, Words{"train"}}) {
    EXPECT_FALSE(ParseOptions(args).error.empty()) << args.front();
  }
}

TEST(OptionsTest, WordsLeftOutsideTheQuotesOfMinusCAreShownInThem) {
  // The suggestion joins the text of -c with the stray word and stops before --json, so "create"
  // and "data/iris-train." come back as one quoted text. After -f there is no command text to
  // mend, so the message below ends at the argument's name.
  EXPECT_EQ(ParseOptions({"-c", "create", "data/iris-train.", "--json"}).error,
            "unknown argument 'data/iris-train.'; the commands of -c are one argument, in quotes: "
            "velk -c \"create data/iris-train.\"");
  EXPECT_EQ(ParseOptions({"-f", "s.txt", "x"}).error, "unknown argument 'x'");
}

struct CommandCase {
  const char* name;
  const char* line;
  int command;
  // Answers for file dialogs and answers for text fields are kept apart, each in the order typed.
  // "randomtest d r 20 80 5" gives the files d, r and the texts 20, 80, 5.
  Words files;
  Words texts;
  // Empty braces in the table mean no choice at all, which differs from 0, the first button: "mode
  // velk1" must give 0, while "train" must give an empty optional.
  std::optional<int> choice;
};

// Number arguments stay as typed, so "1e3" is expected as text and not as 1000. A history line
// becomes a menu number by adding the record to a base: "history train 1" gives 9100 + 1 and
// "history test 12" gives 8100 + 12.
const CommandCase kCommands[] = {
    {"create", "create data/iris", kCreateCommand, {"data/iris"}, {}, {}},
    {"load", "load m.sav", kLoadCommand, {"m.sav"}, {}, {}},
    {"save", "save m", kSaveCommand, {"m"}, {}, {}},
    {"train", "train", kTrainCommand, {}, {}, {}},
    {"test", "test a.tes r", kCheckAccuracyCommand, {"a.tes", "r"}, {}, {}},
    {"classify", "classify a r.out", kClassifyCommand, {"a", "r.out"}, {}, {}},
    {"randomtest", "randomtest d r", kRandomTestingCommand, {"d", "r"}, {}, {}},
    {"randomtest_parameters", "randomtest d r 20 80 5", kRandomTestingCommand, {"d", "r"}, {"20", "80", "5"}, {}},
    {"batch", "batch l r", kBatchTrainingCommand, {"l", "r"}, {}, {}},
    {"extract", "extract r", kExtractRulesCommand, {"r"}, {}, {}},
    {"import", "import r.rul", kImportRulesCommand, {"r.rul"}, {}, {}},
    {"learning", "learning 1 0.1 0.01", kLearningCommand, {}, {"1", "0.1", "0.01"}, {}},
    {"runs", "runs 9999", kBatchRunsCommand, {}, {"9999"}, {}},
    {"learning_edges", "learning 0 1e3 1.0", kLearningCommand, {}, {"0", "1e3", "1.0"}, {}},
    {"randomtest_one_size", "randomtest d r 50 50 1", kRandomTestingCommand, {"d", "r"}, {"50", "50", "1"}, {}},
    {"threads", "threads 4", kThreadsCommand, {}, {"4"}, {}},
    {"mode_velk1", "mode velk1", kLearnModeCommand, {}, {}, 0},
    {"mode_velk2", "mode velk2", kLearnModeCommand, {}, {}, 1},
    {"measure_square", "measure square", kDistanceMeasureCommand, {}, {}, 2},
    {"measure_euclidian", "measure euclidian", kDistanceMeasureCommand, {}, {}, 1},
    {"displayinfo", "displayinfo", kDisplayInfoCommand, {}, {}, {}},
    {"showfiles", "showfiles", kShowFilesCommand, {}, {}, {}},
    {"setup_load", "setup load s", kLoadSetupCommand, {"s"}, {}, {}},
    {"setup_save", "setup save s.stp", kSaveSetupCommand, {"s.stp"}, {}, {}},
    {"resources", "resources", kResourcesCommand, {}, {}, {}},
    {"memory", "memory", kMemoryResourcesCommand, {}, {}, {}},
    {"about", "about", kAboutCommand, {}, {}, {}},
    {"exit", "exit", kExitCommand, {}, {}, {}},
    {"history_train", "history train 1", 9101, {}, {}, {}},
    {"history_test", "history test 12", 8112, {}, {}, {}},
    {"quoted_path_and_comment", "  create \"my data/iris set\"   # the sample", kCreateCommand, {"my data/iris set"}, {}, {}},
};

class ParseCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ParseCommandTest, GivesMenuCommandAndAnswers) {
  const CommandCase& c = GetParam();
  const ParsedCommand parsed = ParseCommand(c.line);
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  // The request is an optional, so this has to end the test before the lines below dereference it.
  ASSERT_TRUE(parsed.request.has_value());
  EXPECT_EQ(parsed.request->command, c.command);
  EXPECT_EQ(parsed.request->files, c.files);
  EXPECT_EQ(parsed.request->texts, c.texts);
  EXPECT_EQ(parsed.request->choice, c.choice);
}

// The name field becomes part of the test name. GoogleTest takes only letters, digits and
// underscores there and wants each name once, so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, ParseCommandTest, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// The lines cover missing, surplus and unknown words, an optional group given in part ("randomtest
// a b 1 2" lacks the step), record numbers that are zero or no number, and a quote left open.
TEST(ParseCommandTest, RefusesWhatIsNoCommand) {
  for (const char* line : {"frobnicate", "create", "create a b", "train now", "mode velk3", "measure", "test a",
                           "randomtest a b 1 2", "learning 1 2", "runs", "setup a b", "setup load", "history train",
                           "history train 0", "history both 1", "history test x", "create \"unclosed"}) {
    const ParsedCommand parsed = ParseCommand(line);
    EXPECT_FALSE(parsed.error.empty()) << line;
    EXPECT_FALSE(parsed.request.has_value()) << line;
  }
}

// This is the third outcome of ParseCommand: neither an error nor a request. A caller has to test
// for both before it uses the request.
TEST(ParseCommandTest, EmptyAndCommentLinesAreNothing) {
  for (const char* line : {"", "   ", "# a comment", "\t# x"}) {
    const ParsedCommand parsed = ParseCommand(line);
    EXPECT_TRUE(parsed.error.empty());
    EXPECT_FALSE(parsed.request.has_value());
  }
}

struct DialogPathCase {
  const char* answer;
  const char* filter;
  const char* path;
};

// The extension comes from the pattern part of the filter and is added unless the answer already
// ends in it. Another extension is not replaced: "data/iris.v2" becomes "data/iris.v2.net". A dot
// in a folder name, as in "MY.DATA/x", does not count as an extension.
TEST(ConsoleTest, DialogPathNamesExactlyTheFile) {
  const DialogPathCase cases[] = {
      {"data/iris", "Instances(*.NET)|*.net|", "data/iris.net"},
      {"data/iris.net", "Instances(*.NET)|*.net|", "data/iris.net"},
      {"data/iris.v2", "Instances(*.NET)|*.net|", "data/iris.v2.net"},
      {"out/r.txt", "Output(*.OUT)|*.out|", "out/r.txt.out"},
      {"MY.DATA/x", "Batch Instance Files(*.BAT)|*.bat|", "MY.DATA/x.bat"},
  };
  for (const DialogPathCase& c : cases) EXPECT_EQ(DialogPath(c.answer, c.filter), c.path) << c.answer;
}

TEST(ConsoleTest, TroubleCaptionsGoToStandardError) {
  // An unknown caption counts as trouble too, so a new success caption must be made known to
  // IsTroubleCaption or its box goes to standard error.
  for (const char* c : {"Failure", "Error", "Abort", "WARNING", "Rule Error", "anything else"}) {
    EXPECT_TRUE(IsTroubleCaption(c)) << c;
  }
  for (const char* c : {"Success", "VELK Resources", "System Memory Resources", "Training Results (VELK-1) for x",
                        "Accuracy Results (VELK-2) for y"}) {
    EXPECT_FALSE(IsTroubleCaption(c)) << c;
  }
}

TEST(ConsoleTest, NoProgressWhenStandardErrorIsNoTerminal) {
  std::ostringstream out, err;
  // The last argument says whether standard error is a terminal. With false, neither the caption,
  // the progress nor the clearing may leave a character there.
  ConsoleInterface ui(out, err, false);
  ui.display().ShowCaption(Bar::One, "Loading Instances");
  ui.display().ShowProgress(Bar::One, Colour::Green, 1, 2);
  ui.display().ClearDisplay();
  EXPECT_EQ(err.str(), "");
}

TEST(ConsoleTest, ProgressBarRedrawsOnlyWhenThePercentChanges) {
  std::ostringstream out, err;
  ConsoleInterface ui(out, err, true);
  ui.display().ShowCaption(Bar::One, "Loading Instances");
  // These are 1001 calls, but the share i / 1000 passes through just the whole percents 0 to 100,
  // hence the 101 redraws expected below.
  for (std::uint32_t i = 0; i <= 1000; ++i) ui.display().ShowProgress(Bar::One, Colour::Green, i, 1000);
  // The message goes to the output stream and the bar to the error stream, so redirected output
  // holds the plain line "Success: done" without any bar text.
  ui.ShowMessage(Message{"done", "Success", MessageIcon::Warning});
  const std::string bars = err.str();
  std::size_t redraws = 0;
  // A redraw is recognised by the caption followed by " [". The search goes on one character past
  // each match, or it would find the same one for ever.
  for (std::size_t at = bars.find("Loading Instances ["); at != std::string::npos;
       at = bars.find("Loading Instances [", at + 1)) {
    ++redraws;
  }
  EXPECT_EQ(redraws, 101u);
  EXPECT_NE(bars.find("100%"), std::string::npos);
  EXPECT_EQ(out.str(), "Success: done\n");
}

// A whole session in a temporary folder: the sample is created, trained in
// VELK-2, tested and turned into rules; the boxes print as "Caption: text".
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : ui(out, err, false), app(ui) {
    // The path is set before Start because Start reads the setup file from it. Pointing it into
    // the temporary folder keeps the user's own setup out of the test, both here and when "exit"
    // saves.
    app.SetStartupSetupPath(dir.File("config/velk.stp"));
    app.Start();
    // The samples are copied because the commands write their results beside the data: iris.log
    // appears next to iris.net.
    velk::testing::WriteFile(dir.File("iris.net"), velk::testing::ReadFile(velk::testing::SamplePath("iris.net")));
    velk::testing::WriteFile(dir.File("iris.tes"), velk::testing::ReadFile(velk::testing::SamplePath("iris.tes")));
  }

  // The script is read from a string, so semicolons and line breaks in it separate commands just
  // as in a script file. The result is the exit status.
  int RunText(const std::string& commands, bool keepGoing = false) {
    std::istringstream script(commands);
    return RunScript(app, ui, script, keepGoing);
  }

  // The quotes keep the path one word for ParseCommand even when the temporary folder's name holds
  // a space.
  std::string In(const std::string& name) {
    std::string quoted = "\"";
    quoted += dir.File(name);
    quoted += '"';
    return quoted;
  }

  // The order of these members matters: ui is built on out and err, and app on ui, so each must be
  // declared after what it uses. Destruction runs the other way, and the folder goes last.
  velk::testing::TempDir dir;
  std::ostringstream out, err;
  ConsoleInterface ui;
  Application app;
};

TEST_F(SessionTest, CreateTrainTestExtract) {
  // "mode velk2" has to come before "extract", which is refused in VELK-1. "showfiles" switches
  // the listing of result files off, as it is on at the start. "create" gets the path without its
  // extension.
  const int status = RunText("create " + In("iris") + "; mode velk2; showfiles; train; test " + In("iris.tes") + " " +
                             In("iris-result") + "; extract " + In("iris") + "; history train 1; exit");
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::string o = out.str();
  EXPECT_NE(o.find("Success: Created Instances.\n"), std::string::npos) << o;
  // The text is compared up to the line break after "in", because the time taken that follows
  // differs from run to run.
  EXPECT_NE(o.find("Training Results (VELK-2) for iris: Trained Instances iris in\n"), std::string::npos) << o;
  EXPECT_NE(o.find("Accuracy Results (VELK-2) for iris: Tested Instances iris in\n"), std::string::npos) << o;
  EXPECT_NE(o.find("Success: Extracted Rules from Instances.\n"), std::string::npos) << o;
  EXPECT_TRUE(velk::testing::FileExists(dir.File("iris.log")));
  EXPECT_TRUE(velk::testing::FileExists(dir.File("iris-result.out")));
  EXPECT_TRUE(velk::testing::FileExists(dir.File("iris.rul")));
  EXPECT_TRUE(velk::testing::FileExists(dir.File("config/velk.stp")));
  EXPECT_TRUE(ui.quitRequested());
}

TEST_F(SessionTest, ShowFilesPrintsTheResultPath) {
  // ShowFiles is on from the start, so training prints the path of its log. The log is named after
  // the data set, with .net taken off.
  EXPECT_EQ(RunText("create " + In("iris.net") + "; train"), 0) << err.str();
  EXPECT_NE(out.str().find(dir.File("iris.log") + "\n"), std::string::npos) << out.str();
}

TEST_F(SessionTest, StopsAtTheFirstFailureUnlessToldToKeepGoing) {
  // Training fails without instances, so "resources" must not run, which the missing "VELK
  // Resources" text shows.
  EXPECT_EQ(RunText("train; resources"), 1);
  EXPECT_EQ(err.str(), "Error: At least one instance needs to be loaded!\n");
  EXPECT_EQ(out.str().find("VELK Resources"), std::string::npos);
  // With keepGoing the rest runs, yet the status is still 1. The two failures look different: the
  // refused "extract" is a box of the application, while "bogus" fails in the parser and is
  // reported with its line number, 2.
  EXPECT_EQ(RunText("extract x\nbogus; resources", true), 1);
  EXPECT_NE(err.str().find("Failure: Can not extract rules in Learn Mode VELK_1.\n"), std::string::npos);
  EXPECT_NE(err.str().find("velk: line 2: unknown command 'bogus'\n"), std::string::npos);
  EXPECT_NE(out.str().find("VELK Resources: Max. Number Outputs:"), std::string::npos);
}

TEST_F(SessionTest, HistoryOfAMissingRecordFails) {
  // The line parses well, but menu number 8101 does nothing in the application while no accuracy
  // record exists. The runner therefore has to report the missing record itself.
  EXPECT_EQ(RunText("history test 1"), 1);
  EXPECT_EQ(err.str(), "velk: there is no test record 1\n");
}

// The command line does not guess: a value that is not a number in full,
// or that the dialog would replace by its fallback, is refused with the
// argument and its range (exit 1), and nothing changes. The window's
// dialogs keep reading typed text leniently.
struct TypedValueCase {
  const char* line;
  const char* message;
};

// The rows try both ends of the ranges, trailing characters, infinity by overflow (1e999) and nan.
// In "randomtest d r 90 10 10" each number is in range alone and the pair is refused; an equal
// pair such as 50 50 is accepted.
const TypedValueCase kTypedValues[] = {
    {"learning 1 0,05 0.001", "learning: DELTA must be a finite number from 0 up, not '0,05'"},
    {"learning 1 1e999 0.001", "learning: DELTA must be a finite number from 0 up, not '1e999'"},
    {"learning 1 -1 0.001", "learning: DELTA must be a finite number from 0 up, not '-1'"},
    {"learning abc 0.05 0.001", "learning: ALPHA must be a number from 0 to 1, not 'abc'"},
    {"learning 1.5 0.05 0.001", "learning: ALPHA must be a number from 0 to 1, not '1.5'"},
    {"learning 1 0.05 nan", "learning: EPSILON must be a number from 0 to 1, not 'nan'"},
    {"learning 1 0.05 2", "learning: EPSILON must be a number from 0 to 1, not '2'"},
    {"runs 10000", "runs: N must be a whole number from 1 to 9999, not '10000'"},
    {"runs 0", "runs: N must be a whole number from 1 to 9999, not '0'"},
    {"runs -3", "runs: N must be a whole number from 1 to 9999, not '-3'"},
    {"runs 2.5", "runs: N must be a whole number from 1 to 9999, not '2.5'"},
    {"randomtest d r 10 90 0", "randomtest: STEP must be a whole number from 1 to 99, not '0'"},
    {"randomtest d r 101 90 10", "randomtest: START must be a whole number from 0 to 100, not '101'"},
    {"randomtest d r 10 9x 10", "randomtest: END must be a whole number from 0 to 100, not '9x'"},
    {"randomtest d r 90 10 10", "randomtest: START (90) lies above END (10): no size would run"},
    {"threads 2000", "threads: N must be a whole number from 0 (every processor) to 1024, not '2000'"},
};

TEST(ParseCommandTest, RefusesTypedValuesTheDialogsWouldNotKeep) {
  for (const TypedValueCase& c : kTypedValues) {
    SCOPED_TRACE(c.line);
    const ParsedCommand parsed = ParseCommand(c.line);
    EXPECT_EQ(parsed.error, c.message);
    EXPECT_FALSE(parsed.request.has_value());
  }
}

TEST_F(SessionTest, ARefusedValueEndsTheScriptWithStatusOneAndChangesNothing) {
  // This is a copy. A reference would show the settings after the run and the comparison below
  // would hold whatever happened.
  const Settings before = app.workbench().settings;
  EXPECT_EQ(RunText("learning 1 0,05 0.001; train"), 1);
  // A single message also shows that "train" did not run, since it would have added its own error
  // about missing instances.
  EXPECT_EQ(err.str(), "velk: line 1: learning: DELTA must be a finite number from 0 up, not '0,05'\n");
  EXPECT_EQ(app.workbench().settings.DELTA, before.DELTA);
}

// A script that cannot be read is an error of its own (status 2), not an
// empty script: a read the system refuses part-way, and a "line" without
// end such as /dev/zero gives.
class RefusingRead final : public std::streambuf {
 public:
  // The buffer sets up no get area, so each character is asked for through underflow or uflow.
  explicit RefusingRead(std::string before) : before_(std::move(before)) {}

 protected:
  // This looks at the next character without consuming it. Past the end it throws; the input
  // functions of std::istream catch that and set badbit, which is how a failed read differs from a
  // plain end of file.
  int_type underflow() override {
    if (at_ < before_.size()) return traits_type::to_int_type(before_[at_]);
    throw std::ios_base::failure("read error");
  }
  // The inherited uflow would advance a get pointer that does not exist here, so it is replaced.
  // The position moves only after underflow has returned, so a throw leaves it in place and the
  // next read fails again.
  int_type uflow() override {
    const int_type c = underflow();
    ++at_;
    return c;
  }

 private:
  std::string before_;
  std::size_t at_ = 0;
};

TEST_F(SessionTest, AScriptThatCannotBeReadEndsWithStatusTwo) {
  RefusingRead refusing("resources\n");
  std::istream failing(&refusing);
  EXPECT_EQ(RunScript(app, ui, failing, false, nullptr, "the script s.txt"), 2);
  EXPECT_NE(out.str().find("VELK Resources:"), std::string::npos);  // the line read before ran
  EXPECT_EQ(err.str(), "velk: can not read the script s.txt (line 2)\n");

  err.str("");
  // The text has one character more than the limit and no line break. Keep-going is on in this run
  // and the status is still 2: it covers failed commands, not a script that can not be read.
  std::istringstream endless(std::string(kMaxScriptLine + 1, '\0'));
  EXPECT_EQ(RunScript(app, ui, endless, true, nullptr, "the script z"), 2);
  EXPECT_EQ(err.str(), "velk: line 1 of the script z is longer than 1048576 characters\n");
}

}  // namespace
}  // namespace velk::cli
