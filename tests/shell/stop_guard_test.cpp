// Stopping a command: the training, the random test and the batch end at
// their next step, the workbench is put back as it was before the command and
// no file it writes is left changed; the guard of the files on its own.
#include "shell/command_numbers.h"
#include "shell/stop_guard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dispatcher_fixture.h"

namespace velk::testing {
namespace {

/// The parts of the table a stopped command must leave as they were.
struct TableState {
  std::vector<double> inputs, radii, outputs;
  std::vector<int> active;
  std::uint32_t rows;
  // Flags are copied only up to NumInstances, so a difference in flags past the rows in use is not
  // noticed. The three value vectors are copied whole, and the row count is compared too.
  explicit TableState(const InstanceTable& t)
      : inputs(t.inputValues), radii(t.radiusValues), outputs(t.outputValues),
        active(t.activeFlags.begin(), t.activeFlags.begin() + t.NumInstances), rows(t.NumInstances) {}
  // Doubles are compared exactly, without a tolerance: a stopped command has to put back the very
  // same values, not recompute close ones.
  bool operator==(const TableState&) const = default;
};

const char* const kStopped = "Box Stopped: Stopped. The instances and the result files are as they were before the command.";

// The whole recorded call must equal the line; a call that only contains it does not count.
bool Shows(const std::vector<std::string>& calls, const std::string& line) {
  return std::find(calls.begin(), calls.end(), line) != calls.end();
}

class StopTest : public DispatcherTest {};

TEST_F(StopTest, AStoppedTrainingLeavesTheTableAndTheEarlierLog) {
  CreateAndTrain(LearnMode::Velk2);
  const std::string log = dir.File("two_clusters.log");
  const std::string earlier = ReadFile(log);
  wb().settings.LEARN_MODE = LearnMode::Velk1;  // a training that would change the radii
  // Taken after the mode is changed and before the stopped run, so any difference found later
  // comes from the command itself.
  const TableState before(wb().table);
  ui.stopWork = true;
  const std::vector<std::string> calls = Run(kTrainCommand);
  EXPECT_TRUE(Shows(calls, kStopped)) << ::testing::PrintToString(calls);
  EXPECT_TRUE(app.lastCommandFailed());
  EXPECT_EQ(TableState(wb().table), before);
  EXPECT_EQ(ReadFile(log), earlier);
  // The name with this ending is where the earlier log is set aside during the command; once the
  // log is back, that copy must be gone.
  EXPECT_FALSE(FileExists(log + ".velk-kept"));
  // A search with rfind from position 0 can match only at the start, so this asserts that no
  // recorded call begins with "History" during the stopped run.
  for (const std::string& c : calls) EXPECT_EQ(c.rfind("History", 0), std::string::npos) << c;

  ui.stopWork = false;
  Run(kTrainCommand);  // the next training runs as usual
  EXPECT_FALSE(app.lastCommandFailed());
  // The second run trains in Velk1 while the earlier log came from Velk2, so the log has to
  // differ. This shows that the stop does not linger and that the log is written again.
  EXPECT_NE(ReadFile(log), earlier);
}

TEST_F(StopTest, AStoppedRandomTestLeavesNoFileAndTheGeneratorAsItWas) {
  CreateAndTrain();
  const TableState before(wb().table);
  // The generator's state belongs to what is put back; otherwise a stopped test would change the
  // numbers drawn by the next one.
  const std::uint32_t state = wb().RandomState;
  WriteFile(dir.File("random.out"), "an earlier report\n");
  ui.stopWork = true;
  ui.texts.push_back({"10", "90", "10"});
  const std::vector<std::string> calls = Run(kRandomTestingCommand, {Copy("two_clusters.net"), dir.File("random")});
  EXPECT_TRUE(Shows(calls, kStopped)) << ::testing::PrintToString(calls);
  EXPECT_EQ(TableState(wb().table), before);
  EXPECT_EQ(wb().RandomState, state);
  EXPECT_EQ(ReadFile(dir.File("random.out")), "an earlier report\n");
  // The first three did not exist before the command, so putting things back means removing them.
  // The last is the copy set aside for random.out, whose earlier text was checked above.
  for (const char* name : {"random.pac", "p0.tes", "Dummy.out", "random.out.velk-kept"}) {
    EXPECT_FALSE(FileExists(dir.File(name))) << name;
  }
}

TEST_F(StopTest, AStoppedBatchLeavesTheTableTheReportAndNoModel) {
  CreateAndTrain();
  const TableState before(wb().table);
  Copy("two_clusters.net", "set1.net");
  // The list gives the count first and then each name without an ending: set1 stands for the
  // set1.net copied above, and its model would be set1.sav.
  WriteFile(dir.File("list.bat"), "1\nset1\n");
  WriteFile(dir.File("batch.out"), "an earlier report\n");
  ui.stopWork = true;
  const std::vector<std::string> calls = Run(kBatchTrainingCommand, {dir.File("list.bat"), dir.File("batch")});
  EXPECT_TRUE(Shows(calls, kStopped)) << ::testing::PrintToString(calls);
  EXPECT_EQ(TableState(wb().table), before);
  EXPECT_EQ(ReadFile(dir.File("batch.out")), "an earlier report\n");
  EXPECT_FALSE(FileExists(dir.File("set1.sav")));
  EXPECT_EQ(wb().DataSetName, dir.File("list.bat"));  // the dialog's choice stays, as after a cancel
}

TEST_F(StopTest, AStoppedCrossValidationWritesNoReport) {
  CreateAndTrain();
  const TableState before(wb().table);
  ui.stopWork = true;
  ui.texts.push_back({"2"});
  const std::vector<std::string> calls = Run(kCrossValidateCommand, {Copy("two_clusters.net"), dir.File("cv")});
  EXPECT_TRUE(Shows(calls, kStopped)) << ::testing::PrintToString(calls);
  EXPECT_EQ(TableState(wb().table), before);
  // None of these reports existed before the run, so their absence is the earlier state, including
  // the files of a first fold.
  for (const char* name : {"cv.cv.out", "cv.cv.csv", "cv.matrix.csv", "cv.fold1.out", "cv.fold1.log"}) {
    EXPECT_FALSE(FileExists(dir.File(name))) << name;
  }
}

TEST(OutputGuard, PutsBackOrKeepsWhatTheCommandWrote) {
  TempDir dir;
  const std::string old = dir.File("old.out"), fresh = dir.File("new.out");
  WriteFile(old, "complete\n");
  {
    // The guard has to be built before the first write, because it notes then what each file held.
    // With old present and fresh absent, Restore must bring back "complete" in the one and delete
    // the other.
    OutputGuard guard({old, fresh, ""});
    WriteFile(old, "half");
    WriteFile(fresh, "half");
    EXPECT_TRUE(guard.Restore());
  }
  EXPECT_EQ(ReadFile(old), "complete\n");
  EXPECT_FALSE(FileExists(fresh));
  {
    // Without a call to Restore the destructor leaves the new contents alone and only clears away
    // the copy it had set aside, which the last check looks for.
    OutputGuard guard({old, fresh});
    WriteFile(old, "new\n");
    WriteFile(fresh, "new\n");
  }  // kept when the guard goes
  EXPECT_EQ(ReadFile(old), "new\n");
  EXPECT_EQ(ReadFile(fresh), "new\n");
  EXPECT_FALSE(FileExists(old + ".velk-kept"));
}

}  // namespace
}  // namespace velk::testing
