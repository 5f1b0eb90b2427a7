// The front end's own words and spellings, as tables.
#include "shell/cli/front_end_commands.h"

#include <utility>

#include "learn/measure_table.h"

namespace velk::cli {
namespace {

// Holds the rows that help prints for the front end's own words, and the lookups that turn another
// spelling into the word the rest of the system uses. A word can have several rows, as plot does,
// so a search by word has to go through the whole table instead of stopping at the first match.
constexpr FrontEndCommand kCommands[] = {
    {"help", "help [COMMAND]", "list the commands, or tell about one"},
    {"show", "show", "print the settings and the loaded data set"},
    {"history", "history train|test K", "show training or test record K again"},
    {"quit", "quit", "the same as exit"},
    {"ignore", "ignore NAME[,NAME...]|none", "leave columns of CSV and ARFF files out of the inputs"},
    {"plot", "plot curve RESULTPATH OUT.png|svg", "draw a random test's learning curve without a display"},
    {"plot", "plot view FEATURE_X FEATURE_Y OUT.png|svg", "draw the table's 2-D view without a display"},
    {"plot", "plot tune RESULTPATH OUT.png|svg", "draw a tuning's accuracy against the rows kept"},
};

using Spelling = std::pair<std::string_view, std::string_view>;
constexpr Spelling kCommandSpellings[] = {{"quit", "exit"}};

template <std::size_t N>
std::string_view Respell(const Spelling (&table)[N], std::string_view word) {
  for (const Spelling& s : table) {
    if (s.first == word) return s.second;
  }
  // A word without a row comes back as it was given, so callers can pass in whatever was typed.
  // The result then views the caller's text and must not outlive it.
  return word;
}

}  // namespace

std::span<const FrontEndCommand> FrontEndCommands() { return kCommands; }

std::string_view CommandSpelling(std::string_view word) { return Respell(kCommandSpellings, word); }

std::string_view ChoiceSpelling(std::string_view word) {
  for (const NamedMeasure& m : kMeasureNames) {
    if (m.ownName == word) return m.commandWord;
  }
  return word;
}

}  // namespace velk::cli
