// The confusion matrix and per-class figures of a real test run, against a
// case worked out by hand: a wrong prediction in each direction, an
// unclassified example and a class that is only ever predicted.
#include "learn/confusion_matrix.h"

#include <gtest/gtest.h>

#include <sstream>

#include "learn/accuracy_check.h"
#include "learn/confusion_matrix_file.h"

namespace velk {
namespace {

// Instances at 0, 10, 20 and 40 (outputs 0, 1, 2 and 5), radius 2 each.
void FourClassTable(Workbench& wb) {
  wb.table.Reshape(1, 1, 4);
  // The instances lie at least 10 apart with radius 2, so no two neighbourhoods overlap and an
  // input such as 9.5 can only fall into the one around 10.
  const double inputs[] = {0, 10, 20, 40};
  // The last output is 5 and not 3, so a matrix that took the row's index for its class would show
  // up in the labels.
  const double outputs[] = {0, 1, 2, 5};
  for (std::size_t k = 0; k < 4; ++k) {
    wb.table.inputs(k)[0] = inputs[k];
    wb.table.radii(k)[0] = 2;
    wb.table.outputs(k)[0] = outputs[k];
    wb.table.active(k) = 1;
  }
}

// Example by example: predicted 0, 0, 1 (wrong), 1, 2 (wrong), 2,
// unclassified (1e9 lies beyond every instance's reach), 1, 5 (wrong).
constexpr const char* kTests =
    "T 9\n"
    "0.5 0\n1 0\n9.5 0\n"
    "10 1\n19 1\n"
    "20 2\n1000000000 2\n"
    "11 1\n"
    "39 2\n";

// Sends the examples through the real accuracy test, which fills the tally that the matrix is
// built from, so the tally must be complete before BuildConfusionMatrix. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value.
ConfusionMatrix HandCase() {
  Workbench wb;
  FourClassTable(wb);
  std::istringstream tests(kTests);
  std::ostringstream report;
  ConfusionTally tally;
  TestFigures figures;
  EXPECT_TRUE(RunAccuracyTest(wb, tests, "hand.tes", report, "hand.out", figures, &tally).ok());
  // 9.5, 19 and 39 are predicted wrongly, and the unclassified example counts as the fourth error.
  EXPECT_EQ(figures.NumErrors, 4u);
  return BuildConfusionMatrix(tally);
}

TEST(ConfusionMatrix, CountsEveryExampleOfTheHandCase) {
  const ConfusionMatrix matrix = HandCase();
  // Class 5 gets a label although no example expects it, because the example at 39 is predicted as
  // 5.
  EXPECT_EQ(matrix.labels, (std::vector<std::string>{"0", "1", "2", "5"}));
  const std::vector<std::vector<std::uint32_t>> expected = {
      // 0  1  2  5  unclassified
      {2, 1, 0, 0, 0},
      {0, 2, 1, 0, 0},
      {0, 0, 1, 1, 1},
      {0, 0, 0, 0, 0},
  };
  // The rows add up to 3, 3, 3 and 0, which accounts for all nine examples.
  EXPECT_EQ(matrix.counts, expected);
}

TEST(ConfusionMatrix, PerClassFiguresOfTheHandCase) {
  // For class 0 the column holds 2 and the row 3, so precision is 2 / 2, recall 2 / 3 and F1 2 * 1
  // * (2 / 3) / (5 / 3) = 0.8. Class 5 has an empty row, so its recall would be 0 / 0 and is
  // expected as 0.
  const PerClassFigures figures = ComputeClassFigures(HandCase());
  struct Expected {
    double precision, recall, f1;
    std::uint32_t support;
  };
  // Precision: diagonal / column (the unclassified column predicts no class);
  // recall: diagonal / row (unclassified included); class 5 has neither.
  const Expected classes[] = {
      {1.0, 2.0 / 3, 0.8, 3},
      {2.0 / 3, 2.0 / 3, 2.0 / 3, 3},
      {0.5, 1.0 / 3, 0.4, 3},
      {0.0, 0.0, 0.0, 0},
  };
  // The loop below indexes four entries, so a different count has to stop the test here.
  ASSERT_EQ(figures.classes.size(), 4u);
  for (std::size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(figures.classes[c].label);
    EXPECT_DOUBLE_EQ(figures.classes[c].precision, classes[c].precision);
    EXPECT_DOUBLE_EQ(figures.classes[c].recall, classes[c].recall);
    EXPECT_DOUBLE_EQ(figures.classes[c].f1, classes[c].f1);
    EXPECT_EQ(figures.classes[c].support, classes[c].support);
  }
  // The averages divide by all four classes, including class 5 without support: (1 + 2/3 + 1/2) /
  // 4 is about 0.541667, where dividing by three would give about 0.722222.
  EXPECT_DOUBLE_EQ(figures.macroPrecision, (1.0 + 2.0 / 3 + 0.5) / 4);
  EXPECT_DOUBLE_EQ(figures.macroRecall, (2.0 / 3 + 2.0 / 3 + 1.0 / 3) / 4);
  EXPECT_DOUBLE_EQ(figures.macroF1, (0.8 + 2.0 / 3 + 0.4) / 4);
}

TEST(ConfusionMatrix, FileAndTextOfTheHandCase) {
  const ConfusionMatrix matrix = HandCase();
  std::ostringstream csv;
  WriteConfusionMatrix(csv, matrix);
  EXPECT_EQ(csv.str(),
            "actual,0,1,2,5,unclassified\n"
            "0,2,1,0,0,0\n"
            "1,0,2,1,0,0\n"
            "2,0,0,1,1,1\n"
            "5,0,0,0,0,0\n");
  // The whole text is compared, so a change to a column width or to the six decimals fails here
  // just as a wrong number does.
  EXPECT_EQ(ClassFiguresText(matrix),
            "Confusion matrix (rows: actual class, columns: predicted class):\n"
            "actual             0      1      2      5 unclassified\n"
            "0                  2      1      0      0            0\n"
            "1                  0      2      1      0            0\n"
            "2                  0      0      1      1            1\n"
            "5                  0      0      0      0            0\n"
            "\n"
            "class         precision    recall        F1  support\n"
            "0              1.000000  0.666667  0.800000        3\n"
            "1              0.666667  0.666667  0.666667        3\n"
            "2              0.500000  0.333333  0.400000        3\n"
            "5              0.000000  0.000000  0.000000        0\n"
            "macro average  0.541667  0.416667  0.466667\n");
}

TEST(ConfusionMatrix, ClassesOfSeveralOutputsAndTalliesThatMerge) {
  // A correct example counts on the diagonal even when the instance's
  // outputs differ from the expected ones within DELTA.
  ConfusionTally a;
  const double one[] = {1, 0};
  const double nearlyOne[] = {1.02, 0};
  const double other[] = {0, 1};
  // The arguments are the expected outputs, the predicted outputs and whether the prediction
  // counts as correct. With true, the 1.02 opens no class of its own.
  a.Record(one, nearlyOne, true);
  ConfusionTally b;
  b.Record(other, one, false);
  // A null prediction stands for an unclassified example and lands in the last column.
  b.Record(one, nullptr, false);
  a.Merge(b);
  const ConfusionMatrix matrix = BuildConfusionMatrix(a);
  // Classes come out in sorted order, not in the order recorded: "1 0" was seen first but stands
  // second.
  EXPECT_EQ(matrix.labels, (std::vector<std::string>{"0 1", "1 0"}));
  const std::vector<std::vector<std::uint32_t>> expected = {{0, 1, 0}, {0, 1, 1}};
  EXPECT_EQ(matrix.counts, expected);
  // The float 0.1 widens to about 0.1000000015 as a double, yet the label must read 0.1.
  EXPECT_EQ(ClassLabel({0.1f, -2.5}), "0.1 -2.5");
}

// The comma and the quotes in the name force quoting, and each inner quote is doubled, in the
// header as well as in the row.
TEST(ConfusionMatrix, LabelsThatNeedQuotingInTheFile) {
  ConfusionMatrix matrix;
  matrix.classes = {{0}};
  matrix.labels = {"Iris \"setosa\", small"};
  // One row for the single class, with one column for that class and a last one for unclassified
  // examples.
  matrix.counts = {{1, 0}};
  std::ostringstream csv;
  WriteConfusionMatrix(csv, matrix);
  EXPECT_EQ(csv.str(), "actual,\"Iris \"\"setosa\"\", small\",unclassified\n\"Iris \"\"setosa\"\", small\",1,0\n");
}

TEST(ConfusionMatrix, NominalClassNamesLabelTheirClasses) {
  DataSchema schema;
  schema.classAttribute.values = {"setosa", "versicolor", "virginica"};
  ConfusionMatrix index;
  index.classes = {{0}, {2}, {2.5}, {7}};
  index.labels = {"0", "2", "2.5", "7"};
  schema.outputs = OutputEncoding::Index;
  // With Index the output is a position in the value list, so 2 becomes virginica. 2.5 is no whole
  // position and 7 lies past the three names, so both keep their numeric labels.
  LabelClasses(index, schema);
  EXPECT_EQ(index.labels, (std::vector<std::string>{"setosa", "virginica", "2.5", "7"}));
  ConfusionMatrix oneHot;
  oneHot.classes = {{0, 1, 0}, {1, 1, 0}, {0, 0, 1}};
  oneHot.labels = {"0 1 0", "1 1 0", "0 0 1"};
  schema.outputs = OutputEncoding::OneHot;
  // With OneHot the place of the single 1 selects the name, so 0 1 0 becomes versicolor. 1 1 0 has
  // two ones, names no single class and keeps its label.
  LabelClasses(oneHot, schema);
  EXPECT_EQ(oneHot.labels, (std::vector<std::string>{"versicolor", "1 1 0", "virginica"}));
}

}  // namespace
}  // namespace velk
