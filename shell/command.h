// One command of the workbench as one row: its number, where it sits in the
// menu, its words on the command line, its dialog, precondition and handler.
// The menu, the dispatcher and the command line are all built from the rows.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/dialog_description.h"
#include "shell/parameter_ranges.h"

namespace velk {

struct Session;

/// Where a command sits: popup, the sub-popup inside it (or none) and its text.
struct MenuPlace {
  std::string_view popup;    ///< "Parameters"
  std::string_view submenu;  ///< "Setup", or empty
  std::string_view text;     ///< "Load"
  bool checkable = false;    ///< a switch with a check mark
};

/// One argument of a command word, in the order the dialogs ask for them.
struct Argument {
  enum class Kind { File, Text, Choice };
  Kind kind;
  std::string_view name;                      ///< "RESULTPATH", "MEASURE"
  std::span<const std::string_view> choices = {};  ///< a Choice: its words, button by button; usages show them
  bool optional = false;                     ///< optional arguments come last, all or none
  const ValueRange* range = nullptr;          ///< a Text: what the command line accepts
  std::string_view meaning = {};              ///< what the value is, for help: "the scale factor of ..."
  /// The value in force when nothing has changed it (the program's
  /// default), as the command line spells it; null: there is none.
  std::string (*initial)() = nullptr;
  /// A File: the extensions of the files it names, without dots ("net csv
  /// arff"); the first is the one added to a name without one.
  std::string_view extensions = {};
};

struct Command {
  int number;
  MenuPlace menu;
  std::string_view word;  ///< "create", "setup load"; empty: no command word
  std::span<const Argument> arguments;
  std::string_view purpose;  ///< one line for the usage text
  /// The failure that refuses the command before anything else, or nullptr.
  const char* (*precondition)(const Session&);
  void (*handler)(Session&);
  CommandDialog dialog;
};

}  // namespace velk
