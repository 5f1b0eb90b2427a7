// What `help` and `help COMMAND` say: the commands by the menu they sit in,
// and for every value its meaning, what it takes and its default, all from
// the registry's rows and ranges.
#include "shell/cli/help_text.h"

#include <gtest/gtest.h>

#include "shell/command_registry.h"
#include "shell/menu.h"

namespace velk::cli {
namespace {

// The help text of `command` on one line, its wrapped lines joined.
std::string Unwrapped(std::string_view word) {
  // A word without help gives an empty text, so the searches made by the tests fail with a message
  // instead of reading an empty optional.
  const std::string help = CommandHelpText(word).value_or("");
  std::string text;
  for (std::size_t i = 0; i < help.size(); ++i) {
    // A continuation line is a newline and four blanks. One blank replaces these five characters:
    // i moves on by 4 here and by 1 in the loop. Lines indented less keep their newline, which the
    // tests below use as the end of a value's text.
    if (help.compare(i, 5, "\n    ") == 0) {
      text.push_back(' ');
      i += 4;
    } else {
      text.push_back(help[i]);
    }
  }
  return text;
}

TEST(HelpTextTest, EveryValueHasItsMeaningWhatItTakesAndItsDefault) {
  for (const Command& c : Commands()) {
    // Commands without a word cannot be typed, so there is no help to look up for them.
    if (c.word.empty()) continue;
    const std::string text = Unwrapped(c.word);
    for (const Argument& a : c.arguments) {
      SCOPED_TRACE(std::string(c.word) + " " + std::string(a.name));
      EXPECT_FALSE(a.meaning.empty());
      // The line is built as the help should print it, for example "  ALPHA: " and then the
      // meaning. The two leading blanks tie the match to the start of an entry.
      std::string line = "  ";
      line.append(a.name).append(": ").append(a.meaning);
      EXPECT_NE(text.find(line), std::string::npos) << text;
      if (a.range) {
        EXPECT_NE(text.find(a.range->text), std::string::npos) << text;
      }
      // The default is produced by a call, so the test compares with the current default and holds
      // no copy of it.
      if (a.initial) {
        EXPECT_NE(text.find("default " + a.initial()), std::string::npos) << text;
      }
      if (a.kind == Argument::Kind::File) {
        EXPECT_FALSE(a.extensions.empty());
      }
    }
    // The width is measured on the text as printed, since Unwrapped would join the lines. The list
    // of one element keeps the returned string alive during the loop.
    for (const std::string& line : {CommandHelpText(c.word).value_or("")}) {
      std::size_t start = 0;
      for (std::size_t end; (end = line.find('\n', start)) != std::string::npos; start = end + 1) {
        // The newline is not counted: a line of 79 characters passes and one of 80 fails.
        EXPECT_LE(end - start, 79u) << line.substr(start, end - start);
      }
    }
  }
}

TEST(HelpTextTest, LearningValuesWithTheirRangesAndDefaults) {
  const std::string text = Unwrapped("learning");
  EXPECT_NE(text.find("ALPHA: the scale factor of the neighbourhoods"), std::string::npos) << text;
  // The newline in the pattern fixes the end of the entry: without it, "default 1" would also
  // match "default 10".
  EXPECT_NE(text.find("a number from 0 to 1; default 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("a finite number from 0 up; default 0.05\n"), std::string::npos) << text;
  EXPECT_NE(text.find("a number from 0 to 1; default 0.001\n"), std::string::npos) << text;
  const std::string mode = Unwrapped("mode");
  EXPECT_NE(mode.find("one of velk1 velk2; default velk1\n"), std::string::npos) << mode;
  const std::string random = Unwrapped("randomtest");
  EXPECT_NE(random.find("a whole number from 1 to 99; default 10; optional\n"), std::string::npos) << random;
  const std::string create = Unwrapped("create");
  EXPECT_NE(create.find("(.net, .csv or .arff), with or without its extension"), std::string::npos) << create;
}

TEST(HelpTextTest, CommandsComeUnderTheirMenusInTheMenusOrder) {
  const std::string text = CommandListText();
  std::size_t last = 0;
  for (const MenuEntry& popup : MainMenu()) {
    const std::size_t heading = text.find("\n" + popup.text + " menu:\n");
    // The File heading opens the text and has no newline before it, so the search above cannot
    // find it. Calling rfind with position 0 matches at the very start only.
    if (popup.text == "File") {
      EXPECT_EQ(text.rfind("File menu:\n", 0), 0u) << text;
      continue;
    }
    if (heading == std::string::npos) continue;  // a menu without command words
    // Each heading found must lie after the one before it, which proves the order of the menus.
    EXPECT_GT(heading, last) << popup.text;
    last = heading;
  }
  for (const Command& c : Commands()) {
    if (c.word.empty()) continue;
    const std::string headingText = std::string(c.menu.popup) + " menu:\n";
    const std::size_t heading = text.find(headingText);
    const std::size_t line = text.find("  " + CommandUsage(c) + " ");
    ASSERT_NE(line, std::string::npos) << c.word;
    // The heading must end before the command's line begins; otherwise the unsigned length
    // computed below would wrap around.
    ASSERT_LE(heading + headingText.size(), line) << c.word;
    // No other menu's heading between the two.
    const std::string between = text.substr(heading + headingText.size(), line - heading - headingText.size());
    EXPECT_EQ(between.find(" menu:\n"), std::string::npos) << c.word;
  }
  EXPECT_NE(text.find("velk's own:\n  help [COMMAND]"), std::string::npos) << text;
}

}  // namespace
}  // namespace velk::cli
