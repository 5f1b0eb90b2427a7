// Seeded stratified folds: the same folds from the same seed on every
// machine (pinned values), every class spread over the folds within one
// example, and another seed giving other folds.
#include "experiments/fold_assignment.h"

#include <gtest/gtest.h>

#include <map>

#include "experiments/fold_random.h"

namespace velk {
namespace {

// Rows whose one output is classes[k], sorted by class as the samples are.
InstanceTable TableOfClasses(const std::vector<double>& classes) {
  InstanceTable table;
  table.Reshape(1, 1, static_cast<std::uint32_t>(classes.size()));
  for (std::size_t k = 0; k < classes.size(); ++k) {
    table.inputs(k)[0] = static_cast<double>(k);
    table.outputs(k)[0] = classes[k];
  }
  return table;
}

std::vector<double> Classes(std::initializer_list<std::pair<double, int>> counts) {
  std::vector<double> classes;
  for (const auto& [value, count] : counts) classes.insert(classes.end(), static_cast<std::size_t>(count), value);
  return classes;
}

TEST(FoldRandom, SequenceIsPinned) {
  // SplitMix64 from seed 1: these values are the contract of "the same folds
  // on every machine".
  FoldRandom random(1);
  EXPECT_EQ(random.Next(), 0x910A2DEC89025CC1u);
  EXPECT_EQ(random.Next(), 0xBEEB8DA1658EEC67u);
  FoldRandom bounded(7);
  std::vector<std::uint64_t> draws;
  for (int k = 0; k < 8; ++k) draws.push_back(bounded.Below(3));
  EXPECT_EQ(draws, (std::vector<std::uint64_t>{0, 0, 0, 0, 1, 0, 1, 0}));
}

TEST(AssignStratifiedFolds, SameSeedSameFoldsPinned) {
  const InstanceTable table = TableOfClasses(Classes({{0, 4}, {1, 3}}));
  const FoldAssignment a = AssignStratifiedFolds(table, 3, 1);
  EXPECT_EQ(a.folds, 3u);
  EXPECT_EQ(a.foldOf, AssignStratifiedFolds(table, 3, 1).foldOf);
  // Class 0 (rows 0-3) is dealt to folds 1, 2, 3, 1 in its shuffled order;
  // class 1 goes on at fold 2.
  EXPECT_EQ(a.foldOf, (std::vector<std::uint32_t>{2, 1, 1, 3, 2, 3, 1}));
}

struct SpreadCase {
  const char* name;
  std::vector<double> classes;
  std::uint32_t folds;
  std::uint64_t seed;
};

class StratifiedSpread : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(StratifiedSpread, EveryClassAndFoldWithinOneExample) {
  const SpreadCase& c = GetParam();
  const InstanceTable table = TableOfClasses(c.classes);
  const FoldAssignment a = AssignStratifiedFolds(table, c.folds, c.seed);
  ASSERT_EQ(a.foldOf.size(), c.classes.size());
  std::map<double, std::vector<int>> perClass;
  std::vector<int> perFold(c.folds, 0);
  for (std::size_t k = 0; k < a.foldOf.size(); ++k) {
    ASSERT_GE(a.foldOf[k], 1u);
    ASSERT_LE(a.foldOf[k], c.folds);
    auto& counts = perClass[c.classes[k]];
    counts.resize(c.folds, 0);
    ++counts[a.foldOf[k] - 1];
    ++perFold[a.foldOf[k] - 1];
  }
  for (const auto& [value, counts] : perClass) {
    SCOPED_TRACE(value);
    EXPECT_LE(*std::max_element(counts.begin(), counts.end()) - *std::min_element(counts.begin(), counts.end()), 1);
  }
  EXPECT_LE(*std::max_element(perFold.begin(), perFold.end()) - *std::min_element(perFold.begin(), perFold.end()), 1);
}

const SpreadCase kSpreadCases[] = {
    {"iris_like_ten_folds", Classes({{0, 50}, {1, 50}, {2, 50}}), 10, 1},
    {"uneven_classes", Classes({{0, 7}, {1, 5}, {2, 1}, {3, 11}}), 3, 42},
    {"more_folds_than_a_class", Classes({{0, 2}, {1, 9}}), 5, 3},
    {"two_folds_one_class", Classes({{5, 9}}), 2, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, StratifiedSpread, ::testing::ValuesIn(kSpreadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AssignStratifiedFolds, ShufflesWithinClassesAndSeedMatters) {
  const InstanceTable table = TableOfClasses(Classes({{0, 40}, {1, 40}}));
  const FoldAssignment one = AssignStratifiedFolds(table, 4, 1);
  const FoldAssignment two = AssignStratifiedFolds(table, 4, 2);
  EXPECT_NE(one.foldOf, two.foldOf);
  // Not simply dealt round in file order.
  std::vector<std::uint32_t> dealt;
  for (std::uint32_t k = 0; k < 80; ++k) dealt.push_back(k % 4 + 1);
  EXPECT_NE(one.foldOf, dealt);
}

}  // namespace
}  // namespace velk
