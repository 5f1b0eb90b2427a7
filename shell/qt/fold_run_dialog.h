// Cross-Validate (and Tune, Cross-Validate Tuned) in the window ask their
// three questions in one dialog: the data set, by default the file of the
// table loaded; where the results go, by default a folder "results" beside
// the data set; and the folds. The folder is made when the dialog is
// accepted; when it can not be, the dialog says why and stays open.
#pragma once

#include <QDialog>
#include <QString>

#include "shell/qt/results_folder.h"
#include "store/workbench.h"

class QLabel;
class QLineEdit;

namespace velk {

/// The answers of the dialog.
struct FoldRunRequest {
  QString dataFile;    ///< the data set's file (.net, .csv or .arff)
  QString resultBase;  ///< the path the result files are named from, without extension
  QString folds;       ///< a number of folds, or a fold file
};

/// The defaults: the loaded table's file, its results folder
/// ("DIR/results/NAME"), ten folds.
FoldRunRequest DefaultFoldRunRequest(const Workbench& wb, const QString& lastOpened);

/// Checks the answers (the data file exists, the results folder is there
/// or made): empty, or what is wrong.
QString CheckFoldRunRequest(const FoldRunRequest& request);

class FoldRunDialog final : public QDialog {
  Q_OBJECT

 public:
  FoldRunDialog(QWidget* parent, const QString& title, const FoldRunRequest& defaults);

  FoldRunRequest request() const;
  QLineEdit& dataEdit() { return *data_; }
  QLineEdit& resultEdit() { return *result_; }
  QLineEdit& foldsEdit() { return *folds_; }
  QString problem() const;

  void accept() override;

 private:
  QLineEdit* data_;
  QLineEdit* result_;
  QLineEdit* folds_;
  QLabel* problem_;
  bool resultEdited_ = false;  ///< once typed in, a new data set no longer moves it
};

}  // namespace velk
