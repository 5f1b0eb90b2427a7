// What Tab offers at the prompt, by what the line holds before the word.
#include "shell/cli/prompt_completion.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velk::cli {
namespace {

using Words = std::vector<std::string>;

bool Has(const Words& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Each case lists only a sample of the offered words, so a longer offer still passes. "create a; "
// and "train;" show that a semicolon starts a new command, where command words are wanted again,
// with or without a space after it.
TEST(PromptCompletionTest, OffersWordsWhereTheLineWantsOne) {
  struct Case {
    const char* before;
    Words some;  ///< words among those offered
  };
  const Case cases[] = {
      {"", {"create", "train", "setup", "help", "show", "quit"}},
      {"create a; ", {"create", "train"}},
      {"train;", {"test"}},
      {"mode ", {"velk1", "velk2"}},
      {"measure ", {"hamming", "euclidian", "square"}},
      {"setup ", {"load", "save"}},
      {"history ", {"train", "test"}},
      {"help ", {"create", "setup"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const auto offered = PromptCompletions(c.before);
    ASSERT_TRUE(offered.has_value());
    for (const std::string& word : c.some) EXPECT_TRUE(Has(*offered, word)) << word;
  }
  // Once "setup " is typed, the offer holds its second words and no longer the command word
  // itself.
  EXPECT_FALSE(Has(*PromptCompletions("setup "), "setup"));
}

// An empty optional, unlike an empty list, hands completion to the editor. In `create "my ` the
// quote is still open, so the space belongs to the path. An unknown word such as "frobnicate" ends
// the same way.
TEST(PromptCompletionTest, LeavesFileNamesToTheEditor) {
  for (const char* before : {"create ", "test a.tes ", "setup load ", "create \"my ", "history train ", "mode velk1 ",
                             "frobnicate "}) {
    SCOPED_TRACE(before);
    EXPECT_FALSE(PromptCompletions(before).has_value());
  }
}

}  // namespace
}  // namespace velk::cli
