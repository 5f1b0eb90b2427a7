// "show": the settings as the commands that set them, and the data set.
#include "shell/cli/settings_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "store/instance_file.h"
#include "tests/support/test_support.h"

namespace velk::cli {
namespace {

// Checks both reports of the settings: SettingsText writes them as command lines followed by the
// data set, and AddSettingsFields puts the same state into a JSON line. Both read a Workbench,
// which the tests fill directly instead of running commands. The whole default text is compared,
// so a new setting or a changed default shows up here.
TEST(SettingsReportTest, ShowsTheDefaultsAndNoDataSet) {
  Workbench wb;
  EXPECT_EQ(SettingsText(wb),
            "mode velk1\nmeasure hamming\nlearning 1 0.05 0.001\nruns 1\npartitions 10 90 10\nthreads 0\n"
            "displayinfo off\nshowfiles on\nclass (the last attribute)\noutputs index\nmissing refuse\n"
            "scale minmax\ndata set: none loaded\n");
}

TEST(SettingsReportTest, ShowsTheChoicesInForceAndTheLoadedTable) {
  Workbench wb;
  wb.settings.LEARN_MODE = LearnMode::Velk2;
  wb.settings.DistanceMeasure = Metric::Euclidean;
  wb.settings.ALPHA = 0.5;
  wb.named.options.className = "species";
  wb.named.options.scale = ScalingKind::None;
  velk::testing::TempDir dir;
  // The header announces 2 inputs, 1 output and 1 instance; the numbers after it are that single
  // row.
  velk::testing::WriteFile(dir.File("one.net"), "one row # Inputs 2 Outputs 1 Instances 1 0.5 1.5 1");
  ASSERT_TRUE(CreateInstances(wb, dir.File("one")).ok());
  // The full path is stored, but both reports must show just "one".
  wb.DataSetName = dir.File("one");
  const std::string text = SettingsText(wb);
  // Counts of one take the singular: "1 instance" and "1 output", but "2 inputs".
  for (const char* line : {"mode velk2\n", "measure euclidian\n", "learning 0.5 0.05 0.001\n", "class species\n",
                           "scale none\n", "data set one: 1 instance, 2 inputs, 1 output\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  EXPECT_EQ(text.find("fallback"), std::string::npos);  // the nearest instance, as by default
  // The fallback line appears only once votes are set, and it belongs between learning and runs.
  wb.settings.FallbackVotes = 4;
  EXPECT_NE(SettingsText(wb).find("learning 0.5 0.05 0.001\nfallback vote 4\nruns 1\n"), std::string::npos);
  JsonLine line;
  AddSettingsFields(wb, line);
  const nlohmann::json fields = nlohmann::json::parse(line.str());
  EXPECT_EQ(fields.at("fallback"), "vote 4");
  EXPECT_EQ(fields.at("mode"), "velk2");
  EXPECT_EQ(fields.at("measure"), "euclidian");
  EXPECT_EQ(fields.at("alpha"), 0.5);
  EXPECT_EQ(fields.at("class"), "species");
  EXPECT_EQ(fields.at("scaling"), "none");
  EXPECT_EQ(fields.at("dataSet"), "one");
  EXPECT_EQ(fields.at("instances"), 1);
  EXPECT_EQ(fields.at("inputs"), 2);
  EXPECT_EQ(fields.at("outputs"), 1);
}

}  // namespace
}  // namespace velk::cli
