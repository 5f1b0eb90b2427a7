// The commands' dialogs as small modal windows, rendered from their
// descriptions: choice dialogs that set their field on each click, edit
// dialogs that copy their texts in on opening and back out on OK, and text
// dialogs. Each ends only through its OK button: Escape and the close box
// leave it open.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "shell/dialog_description.h"

class QPushButton;

namespace velk {

/// A dialog whose only way out is its default button "OK" (object name "ok").
/// The width a dialog needs for its title bar to show `caption` whole.
int TitleWidth(const QFont& font, const QString& caption);

class FixedDialog : public QDialog {
  Q_OBJECT

 public:
  FixedDialog(QWidget* parent, const QString& resourceName, const QString& caption);
  /// Escape and the close box ask for this; the dialog stays open.
  void reject() override {}

 protected:
  QPushButton* MakeOkButton();
};

// Radio buttons are named "radio1001".., edit boxes "edit1003".. after their
// control numbers; each dialog's object name is its resource name ("DMBox").
std::unique_ptr<FixedDialog> MakeChoiceDialog(QWidget* parent, const ChoiceDialog& dialog, int& field);
std::unique_ptr<FixedDialog> MakeEditDialog(QWidget* parent, const EditDialog& dialog,
                                            std::vector<std::string*> texts);
std::unique_ptr<FixedDialog> MakeTextDialog(QWidget* parent, const TextDialog& dialog);

// The dialogs of the commands that open one, by name.
std::unique_ptr<FixedDialog> MakeDistanceMeasureDialog(QWidget* parent, int& distanceMeasure);
std::unique_ptr<FixedDialog> MakeLearnModeDialog(QWidget* parent, int& learnMode);
std::unique_ptr<FixedDialog> MakeLearningParametersDialog(QWidget* parent, std::string& alpha,
                                                          std::string& delta, std::string& epsilon);
std::unique_ptr<FixedDialog> MakeRandomTestDialog(QWidget* parent, std::string& partitionStart,
                                                  std::string& partitionEnd, std::string& partitionStep);
std::unique_ptr<FixedDialog> MakeBatchParameterDialog(QWidget* parent, std::string& maxRuns);
std::unique_ptr<FixedDialog> MakeAboutDialog(QWidget* parent);
std::unique_ptr<FixedDialog> MakeContactDialog(QWidget* parent);

}  // namespace velk
