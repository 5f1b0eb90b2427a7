// The setup file NAME.stp: eight lines "KEY value" of the stored settings,
// read back by position, then the lines of the settings that are not their
// defaults; and the check marks of the two display switches.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "shell/user_interface.h"
#include "store/settings.h"
#include "store/status.h"

namespace velk {

/// Writes the eight lines: EPSILON, DELTA, ALPHA with "%f", then LEARN_MODE,
/// DistanceMeasure, DisplayInfo, ShowFiles, MAX_RUNS with "%d".
void WriteSetup(std::ostream& out, const Settings& settings);
/// The text WriteSetup writes.
std::string SetupText(const Settings& settings);

/// Reads eight (word, number) entries by position; the words are never
/// compared. Reals pass through single precision. A number that cannot be
/// read leaves its field as it was, and reading goes on from where it stopped.
/// Returns how many of the eight entries gave their field a number.
int ReadSetup(std::istream& in, Settings& settings);

/// What loading a setup file did.
struct SetupLoad {
  enum class Outcome {
    Loaded,
    Missing,     ///< no file of that name: nothing changed
    CannotOpen,  ///< there, but not a readable regular file: nothing changed
    CannotRead,  ///< the system refused a read part-way or memory ran out: nothing changed
  };
  Outcome outcome = Outcome::Missing;
  int entriesRead = 0;                ///< of the eight, when loaded
  std::vector<std::string> replaced;  ///< values the dialogs would not keep, see ApplyParameterFallbacks

  explicit operator bool() const { return outcome == Outcome::Loaded; }
  bool whole() const { return outcome == Outcome::Loaded && entriesRead == 8; }
};

/// Writes `path` whole or not at all (creating its folder when missing); a
/// failure names the file by its bare name: "Can not create setup file NAME.", "Can not write
/// setup file NAME." (the earlier file is kept), or "Can not write setup file
/// NAME: it is not a regular file.".
Status SaveSetup(const std::string& path, const Settings& settings);
/// The same, naming the file `name` in the messages.
Status SaveSetup(const std::string& path, const Settings& settings, const std::string& name);
/// The same, with a ninth line "ignore NAME[,NAME...]" after the eight when
/// `ignore` names columns, then "fallback vote K" when the fallback is a vote
/// (a file of the defaults is the eight lines).
Status SaveSetup(const std::string& path, const Settings& settings, const std::string& name,
                 const std::vector<std::string>& ignore);
/// Reads `path` into the settings, then puts the dialogs' fallbacks in place
/// of the values they would not keep. Unless loaded, nothing changed.
SetupLoad LoadSetup(const std::string& path, Settings& settings);
/// The same, and `ignore` from the file's "ignore" line (none without one);
/// the fallback from its "fallback" line (the nearest instance without one,
/// and in place of a value the fallback commands do not take, named among
/// `replaced`).
SetupLoad LoadSetup(const std::string& path, Settings& settings, std::vector<std::string>& ignore);

/// "The setup file "PATH" held values the dialogs do not accept; they were
/// replaced: ..." naming each; empty when nothing was replaced.
std::string ReplacedSetupValuesText(const std::string& path, const SetupLoad& load);

/// Checks the item of a switch when `flag` is 0 and returns 1; unchecks it
/// when `flag` is non-zero and returns 0. The toggles assign the result.
int SetMenuCheck(UserInterface& ui, MenuCheck item, int flag);

/// The marks of "Display Info" and "Show Files" as their switches are.
void UpdateSettingMarks(UserInterface& ui, const Settings& settings);

}  // namespace velk
