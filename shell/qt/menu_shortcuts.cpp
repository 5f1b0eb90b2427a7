// The shortcut table.
#include "shell/qt/menu_shortcuts.h"

#include <QChar>

namespace velk {

QKeySequence CommandShortcut(int number) {
  switch (number) {
    case 40012: return QKeySequence(QKeySequence::Open);             // Instances > Create
    case 40003: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);  // Instances > Load
    case 40004: return QKeySequence(QKeySequence::Save);             // Instances > Save
    case 40005: return QKeySequence(Qt::CTRL | Qt::Key_T);           // Instances > Train
    case 40006: return QKeySequence(Qt::CTRL | Qt::Key_K);           // Test > Check Accuracy
    case 40007: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K);  // Test > Classify
    case 40013: return QKeySequence(Qt::CTRL | Qt::Key_R);           // Batch > Random Testing
    case 40026: return QKeySequence(Qt::CTRL | Qt::Key_B);           // Batch > Training
    case 40010: return QKeySequence(Qt::CTRL | Qt::Key_L);           // Parameters > Learning
    case 40002: return QKeySequence(Qt::CTRL | Qt::Key_Q);           // File > Exit
    case 40015: return QKeySequence(Qt::Key_F1);                     // Help > Search for ...
  }
  return {};
}

QKeySequence PopupShortcut(std::string_view popupText) {
  if (popupText.empty()) return {};
  return QKeySequence(Qt::ALT | static_cast<Qt::Key>(QChar(popupText.front()).toUpper().unicode()));
}

bool OpensDialog(int number) {
  switch (number) {
    case 40012: case 40003: case 40004: case 40006: case 40007: case 40013: case 40026: case 40008:
    case 40021: case 40010: case 40014: case 40009: case 40019: case 40022: case 40023: case 40018:
    case 40001:
      return true;
  }
  return false;
}

}  // namespace velk
