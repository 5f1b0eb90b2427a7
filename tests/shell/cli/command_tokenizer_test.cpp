// The quoting rules, the same for -c, scripts, standard input and the
// prompt: a table of lines and the commands they make.
#include "shell/cli/command_tokenizer.h"

#include <gtest/gtest.h>

namespace velk::cli {
namespace {

using Commands = std::vector<CommandWords>;

// One row is a line and what TokenizeLine must make of it: a list of commands, each a list of
// words with the quotes already taken off. A refused line gives an error and no commands at all.
struct TokenCase {
  const char* name;
  const char* line;
  Commands commands;
  const char* error = "";
};

// A # opens a comment only where a word could start, so data#2/iris keeps it. Neighbouring parts
// join without a blank: dir/, "a b", 'c d' and .net make dir/a bc d.net. Inside double quotes a
// backslash escapes a quote or a backslash, while \n stays two characters. An unclosed quote drops
// the whole line, including the complete train before it.
const TokenCase kCases[] = {
    {"blank_line", "   \t ", {}},
    {"words", "test a.tes  r\t", {{"test", "a.tes", "r"}}},
    {"semicolons_end_commands", "create a; train;exit", {{"create", "a"}, {"train"}, {"exit"}}},
    {"empty_commands_left_out", ";; train ;", {{"train"}}},
    {"comment_line", "# a comment", {}},
    {"comment_after_command", "train # then test", {{"train"}}},
    {"comment_ends_the_line", "train # ; test", {{"train"}}},
    {"hash_inside_a_word", "create data#2/iris", {{"create", "data#2/iris"}}},
    {"hash_after_semicolon_starts_a_comment", "train;#test", {{"train"}}},
    {"double_quotes_keep_blanks", "create \"my data/iris set\"", {{"create", "my data/iris set"}}},
    {"single_quotes_keep_blanks", "create 'my data'", {{"create", "my data"}}},
    {"quoted_semicolon", "create \"a;b\"; train", {{"create", "a;b"}, {"train"}}},
    {"quoted_hash", "create '#1' # comment", {{"create", "#1"}}},
    {"parts_make_one_word", "create dir/\"a b\"'c d'.net", {{"create", "dir/a bc d.net"}}},
    {"empty_quoted_word", "create \"\"", {{"create", ""}}},
    {"escapes_in_double_quotes", R"(create "say \"hi\" \\ \n")", {{"create", R"(say "hi" \ \n)"}}},
    {"single_quotes_keep_backslashes", R"(create 'a\"b')", {{"create", R"(a\"b)"}}},
    {"bare_backslash_is_a_letter", R"(create a\b)", {{"create", R"(a\b)"}}},
    {"double_quote_in_single_quotes", "create 'say \"x\"'", {{"create", "say \"x\""}}},
    {"carriage_return_is_blank", "train\r", {{"train"}}},
    {"unclosed_double_quote", "create \"a; train", {}, "unclosed quote"},
    {"unclosed_single_quote", "train; create 'a", {}, "unclosed quote"},
};

class TokenizeLineTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeLineTest, GivesTheCommandsWords) {
  const TokenCase& c = GetParam();
  const TokenizedLine t = TokenizeLine(c.line);
  EXPECT_EQ(t.error, c.error);
  EXPECT_EQ(t.commands, c.commands);
}

INSTANTIATE_TEST_SUITE_P(Table, TokenizeLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuoteWordTest, ReadsBackAsTheSameWord) {
  for (const char* word : {"iris", "", "my data", "a;b", "#1", "a#b", "it's", "say \"x\"", "\\", "tab\there",
                           "line\nend", "'", "\"'\"", "ünïcode"}) {
    SCOPED_TRACE(word);
    const std::string quoted = QuoteWord(word);
    // The "; train" behind the word shows that its quoting is closed; a quote left open would
    // swallow it.
    const TokenizedLine t = TokenizeLine("create " + quoted + "; train");
    ASSERT_EQ(t.error, "");
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(t.commands, (Commands{{"create", word}, {"train"}}));
  }
  EXPECT_EQ(QuoteWord("data/iris.net"), "data/iris.net");  // plain words stay bare
  EXPECT_EQ(QuoteWord("a#b"), "a#b");
  // Only a leading # needs quotes, because there it would start a comment.
  EXPECT_EQ(QuoteWord("#b"), "'#b'");
}

}  // namespace
}  // namespace velk::cli
