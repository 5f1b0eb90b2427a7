// What Tab offers at the prompt, by what the line holds before the word.
#include "shell/cli/prompt_completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/test_support.h"

namespace velk::cli {
namespace {

using Words = std::vector<std::string>;

// Covers the three steps behind Tab: PromptCompletions offers words for the text before the
// cursor, or no value where it has none to offer; PromptFileExtensions tells which extensions suit
// a file argument there; FileCompletions lists the matching paths. Word lists are checked by
// membership, so new commands or another order do not break the tests, while file lists are
// compared whole.
bool Has(const Words& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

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
  // After "setup " only what may follow it counts, not the commands again.
  EXPECT_FALSE(Has(*PromptCompletions("setup "), "setup"));
}

TEST(PromptCompletionTest, LeavesFileNamesToTheEditor) {
  // The result must be without a value, which differs from an empty list. In the case with the
  // open quote, the space belongs to the word still being typed.
  for (const char* before : {"create ", "test a.tes ", "setup load ", "create \"my ", "history train ", "mode velk1 ",
                             "frobnicate "}) {
    SCOPED_TRACE(before);
    EXPECT_FALSE(PromptCompletions(before).has_value());
  }
}

TEST(PromptCompletionTest, FileArgumentsNameTheirExtensions) {
  struct Case {
    const char* before;
    const char* extensions;
  };
  const Case cases[] = {
      {"create ", "net csv arff"}, {"test a.tes ", "out"}, {"test ", "tes csv arff"}, {"setup load ", "stp"},
      {"load ", "sav"},            {"learning ", ""},     {"frobnicate ", ""},       {"create \"my ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PromptFileExtensions(c.before), c.extensions) << c.before;
}

TEST(PromptCompletionTest, FilesOfTheExtensionsAndFoldersWithASlash) {
  velk::testing::TempDir dir;
  std::filesystem::create_directory(dir.File("data"));
  for (const char* name : {"iris.net", "iris.CSV", "iris.txt", "iris.tes", ".hidden.net", "data/a.net"}) {
    velk::testing::WriteFile(dir.File(name), "");
  }
  // Ends in a slash, so appending the start of a name gives a path inside the folder.
  const std::string d = dir.File("");
  // Extensions match without regard to case, and "CSV" sorts before "net".
  EXPECT_EQ(FileCompletions(d + "i", "net csv arff"), (Words{d + "iris.CSV", d + "iris.net"}));
  // A hidden file is left out until the typed name itself starts with a dot.
  EXPECT_EQ(FileCompletions(d, "net csv arff"), (Words{d + "data/", d + "iris.CSV", d + "iris.net"}));
  EXPECT_EQ(FileCompletions(d + "i", ""), (Words{d + "iris.CSV", d + "iris.net", d + "iris.tes", d + "iris.txt"}));
  EXPECT_EQ(FileCompletions(d + ".h", "net"), (Words{d + ".hidden.net"}));
  // Folders are offered whatever the extension, since the file may lie inside.
  EXPECT_EQ(FileCompletions(d + "da", "tes"), (Words{d + "data/"}));
  // A folder that does not exist gives an empty list and no error.
  EXPECT_TRUE(FileCompletions(d + "nothing/x", "").empty());
}

}  // namespace
}  // namespace velk::cli
