// The main menu as data, built from the command registry: popups in order,
// their items with texts and command numbers, check items and separators.
// The window builds its menu bar from it.
#pragma once

#include <string>
#include <vector>

namespace velk {

struct MenuEntry {
  enum class Kind { Command, Separator, Popup };
  Kind kind = Kind::Command;
  std::string text;                ///< item or popup text, e.g. "Create"
  int command = 0;                 ///< command number (shell/command_numbers.h) of a Command
  bool checkable = false;          ///< "Display Info" and "Show Files"
  std::vector<MenuEntry> entries;  ///< the items of a Popup
};

/// The popups of the main menu, in order: "File", "Instances", "Test",
/// "Batch", "Rules", "Parameters" (with "Setup") and "Help".
const std::vector<MenuEntry>& MainMenu();

}  // namespace velk
