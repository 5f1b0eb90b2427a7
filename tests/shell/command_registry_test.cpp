// The command registry: the menu, the dispatcher's lookup, the command
// line's words and usage text, and the dialogs all come from its rows.
#include "shell/command_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "dispatcher_fixture.h"
#include "shell/cli/command_line.h"
#include "shell/cli/console_interface.h"
#include "shell/cli/help_text.h"
#include "shell/command_numbers.h"
#include "shell/information_texts.h"
#include "shell/menu.h"

namespace velk {
namespace {

// The walk goes depth first through the popups and skips entries of other kinds. It collects
// pointers into the entries, so the menu tree must outlive the list.
void CollectMenuItems(const std::vector<MenuEntry>& entries, std::vector<const MenuEntry*>& items) {
  for (const MenuEntry& e : entries) {
    if (e.kind == MenuEntry::Kind::Command) items.push_back(&e);
    if (e.kind == MenuEntry::Kind::Popup) CollectMenuItems(e.entries, items);
  }
}

std::vector<const MenuEntry*> MenuItems() {
  std::vector<const MenuEntry*> items;
  CollectMenuItems(MainMenu(), items);
  return items;
}

// The check runs both ways: each row must be found by its number, and the numbers met in the menu
// must equal those of the rows. A row without a menu item fails as surely as an item without a
// row.
TEST(CommandRegistry, EveryRowIsOneMenuItemAndFoundByItsNumber) {
  std::set<int> rowNumbers;
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.number);
    EXPECT_TRUE(rowNumbers.insert(c.number).second) << "number used twice";
    // Addresses are compared, so the lookup has to return the row itself and not a copy.
    EXPECT_EQ(FindCommand(c.number), &c);
    EXPECT_NE(c.handler, nullptr);
    EXPECT_FALSE(c.purpose.empty());
    // A choice word picks the dialog's button of the same place.
    for (const Argument& a : c.arguments) {
      if (a.kind != Argument::Kind::Choice) continue;
      // The assertion guards std::get below, which throws when the row holds another kind of
      // dialog.
      ASSERT_TRUE(std::holds_alternative<const ChoiceDialog*>(c.dialog));
      EXPECT_EQ(a.choices.size(), std::get<const ChoiceDialog*>(c.dialog)->buttons.size());
    }
  }
  std::set<int> menuNumbers;
  for (const MenuEntry* item : MenuItems()) {
    SCOPED_TRACE(item->text);
    const Command* row = FindCommand(item->command);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(item->text, row->menu.text);
    EXPECT_EQ(item->checkable, row->menu.checkable);
    menuNumbers.insert(item->command);
  }
  EXPECT_EQ(menuNumbers, rowNumbers);
  EXPECT_EQ(FindCommand(40011), nullptr);
}

// A line of sample words for a row: a path or text per argument, the last
// choice of a choice argument.
std::string SampleLine(const Command& c, bool withOptional) {
  std::string line(c.word);
  int i = 0;
  for (const Argument& a : c.arguments) {
    // Stopping here, not skipping, relies on optional arguments standing last in a row.
    if (a.optional && !withOptional) break;
    line += ' ';
    if (a.kind == Argument::Kind::Choice) {
      line += a.choices.back();
    } else if (a.range) {
      // For randomtest the line becomes "randomtest w0 w1 0 0 1" with the optional arguments: the
      // low ends of START, END and STEP.
      line += std::to_string(static_cast<long>(a.range->low));  // a value the command line keeps
    } else {
      line += 'w';
      line += std::to_string(i);
    }
    ++i;
  }
  return line;
}

// Rows without a word exist in the menu alone and are passed over. The others are tried with and
// without their optional arguments.
TEST(CommandRegistry, EveryRowsWordParsesToItsNumberWithItsArguments) {
  const std::string usage = cli::UsageText();
  int words = 0;
  for (const Command& c : Commands()) {
    if (c.word.empty()) continue;
    ++words;
    for (bool withOptional : {false, true}) {
      const std::string line = SampleLine(c, withOptional);
      SCOPED_TRACE(line);
      const cli::ParsedCommand parsed = cli::ParseCommand(line);
      ASSERT_TRUE(parsed.error.empty()) << parsed.error;
      ASSERT_TRUE(parsed.request.has_value());
      EXPECT_EQ(parsed.request->command, c.number);
      std::size_t files = 0, texts = 0, choices = 0;
      for (const Argument& a : c.arguments) {
        if (a.optional && !withOptional) break;
        files += a.kind == Argument::Kind::File;
        texts += a.kind == Argument::Kind::Text;
        choices += a.kind == Argument::Kind::Choice;
      }
      EXPECT_EQ(parsed.request->files.size(), files);
      EXPECT_EQ(parsed.request->texts.size(), texts);
      if (choices) {
        // SampleLine typed the last choice, so the expected index is the count less one: 2 for the
        // three distance measures.
        EXPECT_EQ(parsed.request->choice, static_cast<int>(c.arguments.back().choices.size()) - 1);
      }
    }
    // The spaces around the usage keep it from matching as the beginning of a longer one.
    EXPECT_NE(usage.find("  " + CommandUsage(c) + " "), std::string::npos) << CommandUsage(c);
    if (!c.arguments.empty()) {
      // The word alone: refused with the row's usage and what is missing.
      std::string missing;
      for (const Argument& a : c.arguments) {
        if (a.optional) continue;
        if (!missing.empty()) missing += ' ';
        missing += a.name;
      }
      const cli::ParsedCommand shortOne = cli::ParseCommand(std::string(c.word));
      // For "test" this is "test TESTPATH RESULTPATH: missing TESTPATH RESULTPATH". Optional
      // arguments do not count as missing.
      EXPECT_EQ(shortOne.error, CommandUsage(c) + ": missing " + missing);
    }
  }
  EXPECT_GT(words, 0);
}

TEST(CommandRegistry, UsagesShowOptionalArgumentsInBrackets) {
  EXPECT_EQ(CommandUsage(*FindCommand(kCheckAccuracyCommand)), "test TESTPATH RESULTPATH");
  EXPECT_EQ(CommandUsage(*FindCommand(kRandomTestingCommand)), "randomtest PATH RESULTPATH [START END STEP]");
  EXPECT_EQ(CommandUsage(*FindCommand(kDistanceMeasureCommand)), "measure hamming|euclidian|square");
  // Two rows begin with "setup", so the word alone brings the usages of both.
  EXPECT_EQ(cli::ParseCommand("setup").error, "usage: setup load PATH | setup save PATH");
}

// GoogleTest wants one fixture class per suite. The tests above use none, so those with an
// application need a suite name of their own.
class RegistryDispatchTest : public testing::DispatcherTest {};

// Each menu item reaches its row's handler: with no file chosen every
// command still shows, opens or switches something.
TEST_F(RegistryDispatchTest, EveryMenuItemDispatchesToAHandler) {
  // The items share one application, so modes and switches set by one item are still in force for
  // the next.
  for (const MenuEntry* item : MenuItems()) {
    SCOPED_TRACE(item->text);
    EXPECT_FALSE(Run(item->command).empty());
  }
}

// A command with a dialog opens the dialog its row names, after its files.
TEST_F(RegistryDispatchTest, EveryRowsDialogIsTheOneItsHandlerOpens) {
  int dialogs = 0;
  for (const Command& c : Commands()) {
    // It stays empty for a row without a dialog, and such rows are skipped.
    std::string_view resource;
    if (auto* d = std::get_if<const ChoiceDialog*>(&c.dialog)) resource = (*d)->resource;
    if (auto* d = std::get_if<const EditDialog*>(&c.dialog)) resource = (*d)->resource;
    if (auto* d = std::get_if<const TextDialog*>(&c.dialog)) resource = (*d)->resource;
    if (resource.empty()) continue;
    ++dialogs;
    SCOPED_TRACE(resource);
    // Both answers are there for commands that ask for files before their own dialog; the data
    // file need not exist for the dialog to open.
    const std::vector<std::string> calls = Run(c.number, {dir.File("missing.net"), dir.File("result.out")});
    EXPECT_TRUE(testing::Contains(calls, std::string(resource)));
  }
  // The count guards against rows being skipped unnoticed. A row that gains or loses a dialog
  // changes it.
  EXPECT_EQ(dialogs, 22);
}

TEST(CommandRegistry, TheConsoleShowsTheInformationDialogsLineByLine) {
  for (const TextDialog* dialog : {&kAboutDialog, &kContactDialog}) {
    std::ostringstream out, err;
    cli::ConsoleInterface ui(out, err, false);
    ui.RunTextDialog(*dialog);
    std::string expected = std::string(dialog->caption) + ":";
    for (std::string_view line : dialog->lines) {
      expected += '\n';
      // Blank lines of the dialog stay wholly empty, without the two spaces of indentation.
      if (!line.empty()) (expected += "  ") += line;
    }
    EXPECT_EQ(out.str(), expected + "\n");
  }
}

}  // namespace
}  // namespace velk
