// "Check Accuracy" and "Classify" with nothing loaded: refused as "Train"
// is, with no report, no success box and no history record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatcher_fixture.h"
#include "shell/command_numbers.h"

namespace velk::testing {
namespace {

TEST_F(DispatcherTest, TestAndClassifyOnAnEmptyTableAreRefusedAsTrainIs) {
  const std::string refusal = "Box Error: At least one instance needs to be loaded!";
  struct Case {
    int command;
    const char* input;
  };
  for (const Case& c : {Case{kCheckAccuracyCommand, "two_clusters.tes"}, Case{kClassifyCommand, "two_clusters.cls"}}) {
    SCOPED_TRACE(c.command);
    const std::vector<std::string> calls = Run(c.command, {Copy(c.input), dir.File("result")});
    EXPECT_TRUE(Contains(calls, refusal));
    EXPECT_FALSE(Contains(calls, "Box Success"));
    EXPECT_FALSE(Contains(calls, "Box Accuracy Results"));
    EXPECT_TRUE(app.lastCommandFailed());
    EXPECT_FALSE(FileExists(dir.File("result.out")));
  }
  EXPECT_EQ(Run(kTrainCommand).back(), refusal);  // the box "Train" shows
}

}  // namespace
}  // namespace velk::testing
