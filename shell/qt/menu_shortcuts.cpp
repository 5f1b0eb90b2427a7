// The shortcut table.
#include "shell/qt/menu_shortcuts.h"

#include <QChar>

#include "shell/command_numbers.h"

namespace velk {

// Fixed lookups the menu is built on: a command number gives its key sequence or whether it opens
// a dialog, and a popup's text gives its Alt key. None of them keeps state, so they may be called
// in any order. A number without a case gets an empty sequence here and false from OpensDialog, so
// a new command has to be entered in both switches where it applies.
QKeySequence CommandShortcut(int number) {
  switch (number) {
    case kCreateCommand: return QKeySequence(QKeySequence::Open);             // Instances > Create
    case kLoadCommand: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);  // Instances > Load
    case kSaveCommand: return QKeySequence(QKeySequence::Save);             // Instances > Save
    case kTrainCommand: return QKeySequence(Qt::CTRL | Qt::Key_T);           // Instances > Train
    case kCheckAccuracyCommand: return QKeySequence(Qt::CTRL | Qt::Key_K);           // Test > Check Accuracy
    case kClassifyCommand: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K);  // Test > Classify
    case kRandomTestingCommand: return QKeySequence(Qt::CTRL | Qt::Key_R);           // Batch > Random Testing
    case kBatchTrainingCommand: return QKeySequence(Qt::CTRL | Qt::Key_B);           // Batch > Training
    case kLearningCommand: return QKeySequence(Qt::CTRL | Qt::Key_L);           // Parameters > Learning
    case kExitCommand: return QKeySequence(Qt::CTRL | Qt::Key_Q);           // File > Exit
    case kSearchHelpCommand: return QKeySequence(Qt::Key_F1);                     // Help > Search for ...
  }
  return {};
}

QKeySequence PopupShortcut(std::string_view popupText) {
  // An empty view has no front() to read, so it gets no shortcut.
  if (popupText.empty()) return {};
  // Qt's letter keys have the codes of the capital letters, so "File" and "file" both give 'F',
  // which is Qt::Key_F.
  return QKeySequence(Qt::ALT | static_cast<Qt::Key>(QChar(popupText.front()).toUpper().unicode()));
}

bool OpensDialog(int number) {
  switch (number) {
    case kCreateCommand: case kLoadCommand: case kSaveCommand: case kCheckAccuracyCommand: case kClassifyCommand: case kRandomTestingCommand: case kBatchTrainingCommand: case kExtractRulesCommand:
    case kImportRulesCommand: case kLearningCommand: case kBatchRunsCommand: case kLearnModeCommand: case kDistanceMeasureCommand: case kLoadSetupCommand: case kSaveSetupCommand: case kQuestionsCommand:
    case kAboutCommand:
      return true;
  }
  return false;
}

}  // namespace velk
