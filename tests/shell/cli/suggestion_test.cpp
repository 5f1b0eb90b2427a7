// The edit distance and the "did you mean" choice.
#include "shell/cli/suggestion.h"

#include <gtest/gtest.h>

namespace velk::cli {
namespace {

// Swapping two neighbours is one edit, so "tset" is 1 from "test". A swapped pair is not edited
// again: "ca" to "abc" costs 3, although swapping and then inserting b between the two would take
// 2. Letter case costs nothing.
TEST(EditDistanceTest, CountsEachEditOnce) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  };
  const Case cases[] = {
      {"", "", 0},           {"create", "create", 0}, {"", "abc", 3},         {"abc", "", 3},
      {"craete", "create", 1}, {"tset", "test", 1},   {"trian", "train", 1},  {"crate", "create", 1},
      {"creatte", "create", 1}, {"cteate", "create", 1}, {"euclidean", "euclidian", 1},
      {"CREATE", "create", 0}, {"ca", "abc", 3},      {"kitten", "sitting", 3}, {"velk3", "velk1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance);
    // The distance must not depend on which word comes first.
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance);
  }
}

// "eucl" is five letters short of "euclidian" but is found because it begins that word alone. "e"
// begins "extract", "exit" and "euclidian", so nothing is suggested. "Create" gets a suggestion
// although its distance from "create" is 0; only the exact spelling counts as known.
TEST(SuggestTest, NamesTheNearestKnownWord) {
  const std::vector<std::string_view> words = {"create", "load", "save", "train", "test", "extract", "exit",
                                               "euclidian", "setup load", "setup save", "show"};
  struct Case {
    const char* word;
    std::optional<std::string> suggestion;
  };
  const Case cases[] = {
      {"craete", "create"},        {"Create", "create"},  {"trian", "train"},   {"tset", "test"},
      {"lod", "load"},             {"extrct", "extract"}, {"exti", "exit"},     {"euclidean", "euclidian"},
      {"setup lod", "setup load"}, {"shwo", "show"},      {"eucl", "euclidian"},  // cut short
      {"create", std::nullopt},    // known: nothing to suggest
      {"frobnicate", std::nullopt}, {"xyz", std::nullopt}, {"e", std::nullopt},
      {"sa", "save"},              // the one word it begins
      {"zzzzzz", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Suggest(c.word, words), c.suggestion);
  }
}

// "sav" is one edit from both words, so list order decides, even when "saw" comes first and "save"
// is the word it begins. "te" begins both candidates, and no order settles that.
TEST(SuggestTest, TiesGoToTheFirstCandidate) {
  EXPECT_EQ(Suggest("sav", {"save", "saw"}), "save");
  EXPECT_EQ(Suggest("sav", {"saw", "save"}), "saw");
  EXPECT_EQ(Suggest("te", {"test", "text"}), std::nullopt);  // cut short, but not one word
}

}  // namespace
}  // namespace velk::cli
