// The one dialog of a cross-validation and its results folder.
#include "shell/qt/fold_run_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velk {

// Asks for the data set, the results path and the folds, and lets the dialog close only with
// answers that pass the check. DefaultFoldRunRequest supplies the first texts, the edits then hold
// the state, and request() reads them back in cleaned form for both the caller and accept(). Until
// the user chooses a results path, it follows the data file; resultEdited_ records that choice.
// The path is kept without its ".out" ending, which is added only for the file dialog.
FoldRunRequest DefaultFoldRunRequest(const Workbench& wb, const QString& lastOpened) {
  FoldRunRequest request;
  request.dataFile = LoadedDataFile(wb, lastOpened);
  request.resultBase = ResultsBeside(request.dataFile);
  request.folds = QStringLiteral("10");
  return request;
}

// The data file is checked first because PrepareResultsFolder may make the folder, and a mistyped
// data set should not leave one behind. The folds are not checked here, so whoever uses the
// request must handle a bad number or fold file.
QString CheckFoldRunRequest(const FoldRunRequest& request) {
  if (request.dataFile.trimmed().isEmpty()) return QStringLiteral("Choose the data set to cross-validate.");
  if (!QFileInfo(request.dataFile).isFile()) {
    return QStringLiteral("The data set \"%1\" does not exist.").arg(request.dataFile);
  }
  return PrepareResultsFolder(request.resultBase);
}

FoldRunDialog::FoldRunDialog(QWidget* parent, const QString& title, const FoldRunRequest& defaults)
    : QDialog(parent) {
  setObjectName(QStringLiteral("foldRunDialog"));
  setWindowTitle(title);
  data_ = new QLineEdit(defaults.dataFile, this);
  data_->setObjectName(QStringLiteral("dataFile"));
  result_ = new QLineEdit(defaults.resultBase, this);
  result_->setObjectName(QStringLiteral("resultBase"));
  result_->setToolTip(QStringLiteral("The reports, the tables and every fold's files are named from it"));
  folds_ = new QLineEdit(defaults.folds, this);
  folds_->setObjectName(QStringLiteral("folds"));
  folds_->setToolTip(QStringLiteral("A number of folds from 2 to 100 (empty: 10), or a fold file"));
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("problem"));
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("color: #b2182b"));
  // Stays hidden until accept() finds something wrong.
  problem_->hide();

  auto* browseData = new QPushButton(QStringLiteral("Browse…"), this);
  browseData->setObjectName(QStringLiteral("browseData"));
  auto* browseResult = new QPushButton(QStringLiteral("Browse…"), this);
  browseResult->setObjectName(QStringLiteral("browseResult"));
  auto row = [this](QLineEdit* edit, QPushButton* button) {
    auto* line = new QHBoxLayout;
    line->addWidget(edit, 1);
    line->addWidget(button);
    return line;
  };
  // Alt and the underlined letter goes to the box.
  auto label = [this](const QString& text, QLineEdit* buddy) {
    auto* shown = new QLabel(text, this);
    shown->setBuddy(buddy);
    return shown;
  };
  auto* form = new QFormLayout;
  form->addRow(label(QStringLiteral("&Data set:"), data_), row(data_, browseData));
  form->addRow(label(QStringLiteral("&Results:"), result_), row(result_, browseResult));
  form->addRow(label(QStringLiteral("&Folds (2 to 100) or fold file:"), folds_), folds_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(problem_);
  layout->addWidget(buttons);
  setMinimumWidth(560);

  connect(buttons, &QDialogButtonBox::accepted, this, &FoldRunDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &FoldRunDialog::reject);
  // textEdited comes only from typing, not from setText, so the automatic update below does not
  // mark the path as the user's. The data box uses textChanged instead, so that a file set by its
  // Browse button moves the results path too. Both are connected after the boxes got their
  // defaults, which therefore trigger neither.
  connect(result_, &QLineEdit::textEdited, this, [this] { resultEdited_ = true; });
  connect(data_, &QLineEdit::textChanged, this, [this](const QString& file) {
    if (!resultEdited_) result_->setText(ResultsBeside(file));
  });
  connect(browseData, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Data Set"), QFileInfo(data_->text()).absolutePath(),
        QStringLiteral("Data sets (*.net *.csv *.arff);;All files (*)"));
    if (!file.isEmpty()) data_->setText(file);
  });
  connect(browseResult, &QPushButton::clicked, this, [this] {
    // The suggested folder may not be made yet: shown from the nearest one.
    QFileDialog dialog(this, QStringLiteral("Results"), QString(), QStringLiteral("Output (*.out);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The chosen name is only the stem for several files, so a question about overwriting that one
    // file would mislead.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString base = request().resultBase;
    // request() has already removed a typed ".out", so the ending is not doubled here.
    if (!base.isEmpty()) SuggestFile(dialog, base + QStringLiteral(".out"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString file = dialog.selectedFiles().constFirst();
    // The four characters cut are ".out": "results/iris.out" becomes "results/iris". A name with
    // another ending is kept whole.
    result_->setText(file.endsWith(QStringLiteral(".out")) ? file.chopped(4) : file);
    // Set by hand, since setText does not emit textEdited; otherwise the next change of the data
    // set would replace the path just chosen.
    resultEdited_ = true;
  });
}

FoldRunRequest FoldRunDialog::request() const {
  // The paths are trimmed, but the folds are passed on exactly as typed.
  FoldRunRequest request{data_->text().trimmed(), result_->text().trimmed(), folds_->text()};
  if (request.resultBase.endsWith(QStringLiteral(".out"))) request.resultBase.chop(4);
  return request;
}

QString FoldRunDialog::problem() const { return problem_->isVisible() || !problem_->text().isEmpty() ? problem_->text() : QString(); }

// Runs the whole check again at each attempt, so a corrected answer also clears the old message.
// Only the base class's accept() closes the dialog, and it is reached only when no problem is
// left.
void FoldRunDialog::accept() {
  const QString problem = CheckFoldRunRequest(request());
  problem_->setText(problem);
  problem_->setVisible(!problem.isEmpty());
  if (problem.isEmpty()) QDialog::accept();
}

}  // namespace velk
