// The keyboard ways into the menu: the standard shortcuts of the commands
// (Ctrl+O Create, Ctrl+S Save, Ctrl+Q Exit, F1 Help, ...) and Alt with a
// popup's first letter. The menu texts are fixed and carry no '&', so the
// Alt keys are shortcuts of their own.
#pragma once

#include <QKeySequence>

#include <string_view>

namespace velk {

/// The shortcut of command `number`; empty when it has none.
QKeySequence CommandShortcut(int number);

/// Alt and the popup's first letter ("File": Alt+F).
QKeySequence PopupShortcut(std::string_view popupText);

/// Whether choosing command `number` opens a dialog before it works.
bool OpensDialog(int number);

}  // namespace velk
