// Fold files: the forms accepted, every refusal with the file and line it
// names (and the assignment left as it was), and a written file reading back.
#include "experiments/fold_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::MakeUnreadable;
using velk::testing::TempDir;
using velk::testing::Unreadable;
using velk::testing::WriteFile;

// Feeds fold texts to ReadFoldFile through string streams, one table for texts it accepts and one
// for those it refuses, each run by its own parameterised test. The name "f.folds" is never opened
// there and only appears in messages. The last test goes through real files, writing with
// WriteFoldFile and reading with LoadFoldFile, then tries paths that can't be read.
struct AcceptedCase {
  const char* name;
  const char* text;
  // The number of examples in the data set; the text must give exactly one fold for each.
  std::uint32_t examples;
  std::vector<std::uint32_t> folds;
};

// Blanks, tabs and carriage returns around a number are dropped, so "\t3\r\n" reads as 3. Empty
// lines pass only after the last example; between two examples they are refused, as a row of
// kRefused shows. The folds may come in any order but must leave no gap.
const AcceptedCase kAccepted[] = {
    {"plain", "1\n2\n1\n", 3, {1, 2, 1}},
    {"no_last_line_end", "2\n1", 2, {2, 1}},
    {"crlf_and_blanks", " 1 \r\n\t3\r\n2\r\n", 3, {1, 3, 2}},
    {"blank_lines_after_the_last", "1\n2\n\n  \n\r\n", 2, {1, 2}},
    {"leading_zeros", "002\n1\n", 2, {2, 1}},
};

class FoldFileAccepts : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(FoldFileAccepts, ReadsEveryExample) {
  const AcceptedCase& c = GetParam();
  std::istringstream in(c.text);
  FoldAssignment a;
  const Status s = ReadFoldFile(in, "f.folds", c.examples, a);
  ASSERT_TRUE(s.ok()) << s.message().text;
  EXPECT_EQ(a.foldOf, c.folds);
}

INSTANTIATE_TEST_SUITE_P(Cases, FoldFileAccepts, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  // A std::string and not a plain pointer, because one row holds a NUL and gives its length, 5, to
  // keep the bytes after it.
  std::string text;
  std::uint32_t examples;
  const char* message;
};

// The highest number sets the count of folds: "1\n3\n" means three folds, of which fold 2 has no
// example. A quoted line shows a NUL as "?" and is cut off with "..." when long.
const RefusedCase kRefused[] = {
    {"not_a_number", "1\n2\nx2\n", 3, "The fold file \"f.folds\" holds \"x2\" on line 3, which is not a fold number."},
    {"sign", "+1\n2\n", 2, "The fold file \"f.folds\" holds \"+1\" on line 1, which is not a fold number."},
    {"two_numbers", "1 2\n2\n", 2, "The fold file \"f.folds\" holds \"1 2\" on line 1, which is not a fold number."},
    {"empty_line", "1\n\n2\n", 3, "The fold file \"f.folds\" holds \"\" on line 2, which is not a fold number."},
    {"nul_byte", std::string("1\n2\0\n", 5), 2,
     "The fold file \"f.folds\" holds \"2?\" on line 2, which is not a fold number."},
    {"long_line", "1\n" + std::string(100, '1') + "\n", 2,
     "The fold file \"f.folds\" holds \"1111111111111111111111111111111111111111...\" on line 2, which is not a fold "
     "number."},
    {"fold_zero", "1\n0\n", 2, "The fold file \"f.folds\" gives example 2 the fold 0; folds are numbered 1 to 100."},
    {"fold_101", "101\n1\n", 2, "The fold file \"f.folds\" gives example 1 the fold 101; folds are numbered 1 to 100."},
    {"too_few_lines", "1\n2\n", 3, "The fold file \"f.folds\" ends after 2 lines; the data set holds 3 examples."},
    {"empty_file", "", 1, "The fold file \"f.folds\" ends after 0 lines; the data set holds 1 examples."},
    {"too_many_lines", "1\n2\n1\n", 2, "The fold file \"f.folds\" goes on at line 3; the data set holds only 2 examples."},
    {"one_fold", "1\n1\n", 2, "The fold file \"f.folds\" names only fold 1; a cross-validation needs at least 2 folds."},
    {"fold_without_example", "1\n3\n", 2, "The fold file \"f.folds\" gives no example to fold 2 of 3."},
};

class FoldFileRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(FoldFileRefuses, NamesTheFileAndLineAndKeepsTheAssignment) {
  const RefusedCase& c = GetParam();
  std::istringstream in(c.text);
  // Starts with a valid assignment that none of the texts spells out, so a partial read shows up:
  // "1\n2\nx2\n" stored line by line would leave 1, 2 here.
  FoldAssignment a{2, {2, 1}};
  const Status s = ReadFoldFile(in, "f.folds", c.examples, a);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message().text, c.message);
  EXPECT_EQ(a.foldOf, (std::vector<std::uint32_t>{2, 1}));
  EXPECT_EQ(a.folds, 2u);
}

// These names also become part of test names, so they have to be unique within the table.
INSTANTIATE_TEST_SUITE_P(Cases, FoldFileRefuses, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FoldFile, WrittenFileReadsBackAndUnreadableFilesAreRefused) {
  TempDir dir;
  // Each of the three folds has an example, without which the reader would refuse the file.
  const FoldAssignment written{3, {3, 1, 2, 2}};
  std::ostringstream out;
  WriteFoldFile(out, written);
  WriteFile(dir.File("a.folds"), out.str());
  FoldAssignment read;
  ASSERT_TRUE(LoadFoldFile(dir.File("a.folds"), 4, read).ok());
  EXPECT_EQ(read.foldOf, written.foldOf);
  // The file holds nothing but one number per example, so this 3 is worked out from the highest of
  // them.
  EXPECT_EQ(read.folds, 3u);

  EXPECT_EQ(LoadFoldFile(dir.File("missing.folds"), 4, read).message().text,
            "Can not open the fold file \"" + dir.File("missing.folds") + "\".");
  ASSERT_TRUE(MakeUnreadable(dir.File("folder.folds"), Unreadable::Folder));
  // Whether a folder fails on opening or on reading depends on the platform, so only the refusal
  // is checked and not its wording.
  EXPECT_FALSE(LoadFoldFile(dir.File("folder.folds"), 4, read).ok());
  // Not every system lets a test produce a read error; where it can't be made, this check is
  // skipped.
  if (MakeUnreadable(dir.File("error.folds"), Unreadable::ReadError)) {
    EXPECT_EQ(LoadFoldFile(dir.File("error.folds"), 4, read).message().text,
              "Can not read the fold file \"" + dir.File("error.folds") + "\".");
  }
  // Still the folds of the first load: none of the failed loads in between may have changed them.
  EXPECT_EQ(read.foldOf, written.foldOf);
}

}  // namespace
}  // namespace velk
