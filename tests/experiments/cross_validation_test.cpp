// Cross-validation: from a fold file it leaves exactly the files of K
// hand-made Train / Check Accuracy pairs on the same splits; seeded folds
// give the same files on one thread and on all; refusals write nothing and
// the session's table is never touched.
#include "experiments/cross_validation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "learn/accuracy_check.h"
#include "learn/training.h"
#include "store/instance_file.h"
#include "store/text_format.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FileExists;
using velk::testing::ReadFile;
using velk::testing::SameText;
using velk::testing::SamplePath;
using velk::testing::TempDir;
using velk::testing::WriteFile;

std::string Value(double v) { return Format("%.9g", v); }

// The hand-made pair of fold `fold`: the other folds' examples written as an
// instance file and created, trained; the fold's examples written as a test
// file and checked. Leaves hand<fold>.log and hand<fold>.out.
void HandMadePair(const InstanceTable& all, const std::vector<std::uint32_t>& foldOf, std::uint32_t fold,
                  const Settings& settings, const TempDir& dir) {
  std::string net = "hand-made training part\n# Inputs " + std::to_string(all.NumInputs) + " Outputs " +
                    std::to_string(all.NumOutputs) + "\nInstances ";
  std::string rows;
  std::string tes;
  std::uint32_t trained = 0;
  std::uint32_t tested = 0;
  for (std::uint32_t k = 0; k < all.NumInstances; ++k) {
    std::string line;
    for (std::uint32_t j = 0; j < all.NumInputs; ++j) line += Value(all.inputs(k)[j]) + " ";
    for (std::uint32_t j = 0; j < all.NumOutputs; ++j) line += Value(all.outputs(k)[j]) + " ";
    line += "\n";
    if (foldOf[k] == fold) {
      tes += line;
      ++tested;
    } else {
      rows += line;
      ++trained;
    }
  }
  const std::string base = dir.File("hand" + std::to_string(fold));
  WriteFile(base + ".net", net + std::to_string(trained) + "\n" + rows);
  WriteFile(base + ".tes", "T " + std::to_string(tested) + "\n" + tes);
  Workbench wb;
  wb.settings = settings;
  ASSERT_TRUE(CreateInstances(wb, base).ok());
  ASSERT_TRUE(TrainIfLoaded(wb, base).ok());
  TestFigures figures;
  ASSERT_TRUE(TestInstances(wb, base, base, figures).ok());
}

struct SettingsCase {
  const char* name;
  LearnMode mode;
  Metric measure;
  double alpha;
};

class CrossValidationByHand : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(CrossValidationByHand, FoldFileGivesTheFilesOfHandMadePairs) {
  const SettingsCase& c = GetParam();
  TempDir dir;
  Workbench wb;
  wb.settings.LEARN_MODE = c.mode;
  wb.settings.DistanceMeasure = c.measure;
  wb.settings.ALPHA = c.alpha;
  const std::string data = SamplePath("iris");
  Workbench loaded;
  ASSERT_TRUE(CreateInstances(loaded, data).ok());
  // Three folds of uneven size, not aligned with the classes.
  std::vector<std::uint32_t> foldOf;
  std::string foldFile;
  for (std::uint32_t k = 0; k < loaded.table.NumInstances; ++k) {
    foldOf.push_back(k % 7 < 3 ? 1 : (k % 7 < 5 ? 2 : 3));
    foldFile += std::to_string(foldOf.back()) + "\n";
  }
  WriteFile(dir.File("iris.folds"), foldFile);

  FoldChoice choice;
  choice.foldFile = dir.File("iris.folds");
  CrossValidationFigures figures;
  const Status s = CrossValidate(wb, data, dir.File("cv"), choice, figures);
  ASSERT_TRUE(s.ok()) << s.message().text;
  ASSERT_EQ(figures.folds.size(), 3u);

  std::string table = "fold,tested,errors,accuracy,kept\n";
  for (std::uint32_t fold = 1; fold <= 3; ++fold) {
    SCOPED_TRACE(fold);
    HandMadePair(loaded.table, foldOf, fold, wb.settings, dir);
    const std::string hand = dir.File("hand" + std::to_string(fold));
    const std::string cv = dir.File("cv.fold" + std::to_string(fold));
    EXPECT_TRUE(SameText(ReadFile(hand + ".log"), ReadFile(cv + ".log")));
    EXPECT_TRUE(SameText(ReadFile(hand + ".out"), ReadFile(cv + ".out")));
    const FoldFigures& f = figures.folds[fold - 1];
    table += Format("%u,%u,%u,%.6f,%u\n", fold, f.tested, f.errors, f.accuracy, f.kept);
  }
  EXPECT_EQ(ReadFile(dir.File("cv.cv.csv")), table);
  EXPECT_EQ(figures.folds[0].tested + figures.folds[1].tested + figures.folds[2].tested, 150u);
  EXPECT_TRUE(FileExists(dir.File("cv.matrix.csv")));
  const std::string report = ReadFile(dir.File("cv.cv.out"));
  EXPECT_EQ(report.rfind("Cross-Validation of data set iris: 3 folds from the fold file \"iris.folds\"\n\nFold 1: "
                         "tested 66, ",
                         0),
            0u)
      << report;
  EXPECT_NE(report.find("\nPooled accuracy: "), std::string::npos);
  EXPECT_NE(report.find("\nmacro average "), std::string::npos);
}

const SettingsCase kSettings[] = {
    {"velk1_hamming", LearnMode::Velk1, Metric::CityBlock, 1.0},
    {"velk2_euclidian_alpha_half", LearnMode::Velk2, Metric::Euclidean, 0.5},
};

INSTANTIATE_TEST_SUITE_P(Cases, CrossValidationByHand, ::testing::ValuesIn(kSettings),
                         [](const auto& info) { return std::string(info.param.name); });

// Every file of a folder, by name.
std::map<std::string, std::string> FilesOf(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files[entry.path().filename().string()] = ReadFile(entry.path().string());
  }
  return files;
}

TEST(CrossValidation, SeededFoldsGiveTheSameFilesOnOneThreadAndOnAll) {
  std::map<std::string, std::string> files[2];
  const unsigned threads[] = {1, 0};
  TempDir dirs[2];
  std::uint32_t errors = 0;
  for (int run = 0; run < 2; ++run) {
    Workbench wb;
    wb.training.threads = threads[run];
    wb.settings.LEARN_MODE = LearnMode::Velk2;
    FoldChoice choice;
    choice.folds = 10;
    choice.seed = 7;
    CrossValidationFigures figures;
    ASSERT_TRUE(CrossValidate(wb, SamplePath("iris"), dirs[run].File("cv"), choice, figures).ok());
    files[run] = FilesOf(dirs[run]);
    errors = 0;
    for (const FoldFigures& fold : figures.folds) errors += fold.errors;
  }
  // 10 logs, 10 reports, .cv.out, .cv.csv, .matrix.csv, .cv.predictions.csv
  EXPECT_EQ(files[0].size(), 24u);
  EXPECT_EQ(files[0], files[1]);
  EXPECT_NE(files[0]["cv.cv.out"].find("10 folds, stratified, seed 7"), std::string::npos);

  // Every example once, in file order, with its fold; its verdict as the folds' reports count it.
  std::istringstream predictions(files[0]["cv.cv.predictions.csv"]);
  std::string line;
  std::getline(predictions, line);
  EXPECT_EQ(line, "example,fold,predicted,CF,expected,correct\r");
  std::uint32_t examples = 0, wrong = 0;
  for (; std::getline(predictions, line); ++examples) {
    EXPECT_EQ(line.rfind(std::to_string(examples + 1) + ",", 0), 0u) << line;
    wrong += line.ends_with(",no\r") ? 1 : 0;
  }
  EXPECT_EQ(examples, 150u);
  EXPECT_EQ(wrong, errors);
}

// The same values named in CSV, unscaled, give the instance file's folds and
// files; the report and the matrix label the classes by name.
TEST(CrossValidation, ACsvDataSetFoldsAndTrainsLikeItsInstanceFile) {
  TempDir net;
  TempDir csv;
  FoldChoice choice;
  choice.folds = 5;
  CrossValidationFigures figures;
  Workbench fromNet;
  ASSERT_TRUE(CrossValidate(fromNet, SamplePath("iris"), net.File("cv"), choice, figures).ok());
  Workbench fromCsv;
  fromCsv.named.options.scale = ScalingKind::None;
  const Status named = CrossValidate(fromCsv, SamplePath("iris.csv"), csv.File("cv"), choice, figures);
  ASSERT_TRUE(named.ok()) << named.message().text;
  for (const char* file : {"cv.cv.csv", "cv.fold1.log", "cv.fold5.log", "cv.fold3.out"}) {
    EXPECT_EQ(ReadFile(net.File(file)), ReadFile(csv.File(file))) << file;
  }
  const std::string matrix = ReadFile(csv.File("cv.matrix.csv"));
  EXPECT_EQ(matrix.substr(0, matrix.find('\n')), "actual,Iris-setosa,Iris-versicolor,Iris-virginica,unclassified");
  EXPECT_NE(ReadFile(csv.File("cv.cv.out")).find("Iris-virginica "), std::string::npos);
}

TEST(CrossValidation, RefusalsWriteNothingAndTheTableIsLeftAlone) {
  TempDir dir;
  WriteFile(dir.File("bad.folds"), "1\n2\n");
  WriteFile(dir.File("tiny.net"), "# Inputs 1 Outputs 1 Instances 3  0 0  1 1  2 0\n");
  struct Case {
    const char* name;
    std::string data;
    FoldChoice choice;
    const char* message;
  };
  const Case cases[] = {
      {"one_fold", dir.File("tiny"), {1, 1, ""},
       "Can not cross-validate with 1 folds: the number of folds lies within 2 to 100."},
      {"101_folds", dir.File("tiny"), {101, 1, ""},
       "Can not cross-validate with 101 folds: the number of folds lies within 2 to 100."},
      {"more_folds_than_examples", dir.File("tiny"), {4, 1, ""}, nullptr},
      {"short_fold_file", dir.File("tiny"), {10, 1, dir.File("bad.folds")}, nullptr},
      {"missing_data_set", dir.File("none"), {2, 1, ""}, nullptr},
  };
  Workbench wb;
  ASSERT_TRUE(CreateInstances(wb, SamplePath("iris-train")).ok());
  const std::vector<double> inputs = wb.table.inputValues;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrossValidationFigures figures;
    const Status s = CrossValidate(wb, c.data, dir.File("cv"), c.choice, figures);
    ASSERT_FALSE(s.ok());
    if (c.message) {
      EXPECT_EQ(s.message().text, c.message);
    }
    EXPECT_FALSE(FileExists(dir.File("cv.cv.out")));
    EXPECT_FALSE(FileExists(dir.File("cv.fold1.log")));
  }
  CrossValidationFigures figures;
  ASSERT_TRUE(CrossValidate(wb, dir.File("tiny"), dir.File("cv"), {3, 1, ""}, figures).ok());
  EXPECT_EQ(wb.table.inputValues, inputs);
}

// A fold's log and report are put in place together; when one of them can
// not be, the cross-validation fails with its message and the fold's files
// end as a training and a test after it leave them: a report that can not
// be made leaves the log written, a log that can not be made no report.
TEST(CrossValidation, AFoldFileThatCanNotBeWrittenEndsTheRunAsATrainingAndATestWould) {
  struct Case {
    const char* name;
    const char* blocked;    // made a folder: no file can replace it
    const char* written;    // the fold's other file, whether it is put in place
    bool writtenExists;
    const char* message;
  };
  const Case cases[] = {
      {"report", "cv.fold2.out", "cv.fold2.log", true, "report"},
      {"log", "cv.fold2.log", "cv.fold2.out", false, "training log"},
  };
  for (const Case& c : cases) {
    for (const unsigned threads : {1u, 0u}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", threads " << threads);
      TempDir dir;
      std::filesystem::create_directory(dir.File(c.blocked));
      Workbench wb;
      wb.training.threads = threads;
      CrossValidationFigures figures;
      const Status s = CrossValidate(wb, SamplePath("iris"), dir.File("cv"), {5, 1, ""}, figures);
      ASSERT_FALSE(s.ok());
      EXPECT_NE(s.message().text.find(c.message), std::string::npos) << s.message().text;
      EXPECT_NE(s.message().text.find(c.blocked), std::string::npos) << s.message().text;
      EXPECT_EQ(FileExists(dir.File(c.written)), c.writtenExists);
      EXPECT_FALSE(FileExists(dir.File("cv.cv.out")));
    }
  }
}

}  // namespace
}  // namespace velk
