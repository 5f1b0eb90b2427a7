// The setup file NAME.stp: eight lines "KEY value" of the stored settings,
// read back by position; and the check marks of the two display switches.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "shell/user_interface.h"
#include "store/settings.h"

namespace velk {

/// Writes the eight lines: EPSILON, DELTA, ALPHA with "%f", then LEARN_MODE,
/// DistanceMeasure, DisplayInfo, ShowFiles, MAX_RUNS with "%d".
void WriteSetup(std::ostream& out, const Settings& settings);
/// The text WriteSetup writes.
std::string SetupText(const Settings& settings);

/// Reads eight (word, number) entries by position; the words are never
/// compared. Reals pass through single precision. A number that cannot be
/// read leaves its field as it was, and reading goes on from where it stopped.
void ReadSetup(std::istream& in, Settings& settings);

/// Writes `path` (creating its folder when missing); false when the file
/// could not be created or written.
bool SaveSetup(const std::string& path, const Settings& settings);
/// Reads `path` into the settings; false (nothing changed) when it cannot be
/// opened.
bool LoadSetup(const std::string& path, Settings& settings);

/// Checks the item of a switch when `flag` is 0 and returns 1; unchecks it
/// when `flag` is non-zero and returns 0. The toggles assign the result.
int SetMenuCheck(UserInterface& ui, MenuCheck item, int flag);

/// The marks of "Display Info" and "Show Files" as their switches are.
void UpdateSettingMarks(UserInterface& ui, const Settings& settings);

}  // namespace velk
