// The result list and its copy and save actions.
#include "shell/qt/results_tab.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "shell/plot/byte_file.h"
#include "shell/qt/result_tables_view.h"
#include "shell/qt/results_folder.h"

namespace velk {
namespace {

/// A file name from an entry's title: letters, digits, '-' and '_' kept.
QString SuggestedName(const QString& title) {
  QString name;
  // An underscore takes the second branch and so stays one. "Test: iris (10 folds)" becomes
  // "Test__iris__10_folds_" here and "Test_iris_10_folds.txt" in the end.
  for (QChar c : title) name += c.isLetterOrNumber() || c == QLatin1Char('-') ? c : QLatin1Char('_');
  while (name.contains(QStringLiteral("__"))) name.replace(QStringLiteral("__"), QStringLiteral("_"));
  // Cut before the trailing underscores are removed, so that one left at the end by the cut goes
  // too.
  name = name.left(60);
  while (name.endsWith(QLatin1Char('_'))) name.chop(1);
  return (name.isEmpty() ? QStringLiteral("result") : name) + QStringLiteral(".txt");
}

}  // namespace

// The list and entries_ run in opposite orders: new entries are appended to entries_ but inserted
// at the top of the list. Each list item therefore carries its entry's number, counted from 1,
// under Qt::UserRole, and the entry is entries_[number - 1]. After three entries, rows 0, 1 and 2
// hold numbers 3, 2 and 1. Code must go through that number and never use a row as an index.
ResultsTab::ResultsTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("resultsTab"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("resultList"));
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("resultText"));
  text_->setReadOnly(true);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  tables_ = new ResultTablesView(this);
  copy_ = new QPushButton(QStringLiteral("&Copy"), this);
  copy_->setObjectName(QStringLiteral("copyResult"));
  save_ = new QPushButton(QStringLiteral("Sa&ve As…"), this);
  save_->setObjectName(QStringLiteral("saveResult"));
  copy_->setEnabled(false);
  save_->setEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(copy_);
  buttons->addWidget(save_);
  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* shown = new QSplitter(Qt::Vertical, right);
  shown->addWidget(tables_);
  shown->addWidget(text_);
  shown->setStretchFactor(0, 3);
  shown->setStretchFactor(1, 2);
  rightLayout->addWidget(shown, 1);
  rightLayout->addLayout(buttons);
  auto* splitter = new QSplitter(this);
  splitter->addWidget(list_);
  splitter->addWidget(right);
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);

  // Text, tables and buttons all follow the selection from here. Number 0 means nothing is
  // selected; an entry without figures passes null, which hides the tables and leaves the text.
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    const int number = selectedEntry();
    text_->setPlainText(number > 0 ? entries_[number - 1].text : QString());
    tables_->Show(number > 0 ? figures(number) : nullptr);
    copy_->setEnabled(number > 0);
    save_->setEnabled(number > 0);
  });
  connect(copy_, &QPushButton::clicked, this, &ResultsTab::CopySelected);
  connect(save_, &QPushButton::clicked, this, &ResultsTab::SaveSelected);
}

int ResultsTab::AddEntry(const QString& title, const QString& text) {
  const QTime now = QTime::currentTime();
  // The entry has to be stored before its item is selected below, because selecting runs the
  // handler that reads entries_[number - 1].
  entries_.push_back({title, text, now, std::nullopt});
  const int number = static_cast<int>(entries_.size());
  auto* item = new QListWidgetItem(QStringLiteral("%1  %2").arg(now.toString(QStringLiteral("HH:mm:ss")), title));
  // Set before the item is inserted and selected, since selectedEntry reads the number from it.
  item->setData(Qt::UserRole, number);
  item->setToolTip(title);
  list_->insertItem(0, item);
  list_->setCurrentRow(0);
  return number;
}

QListWidgetItem* ResultsTab::Item(int number) const {
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->data(Qt::UserRole).toInt() == number) return list_->item(row);
  }
  return nullptr;
}

bool ResultsTab::AttachFigures(int number, ShownFigures figures) {
  QListWidgetItem* item = Item(number);
  if (!item) return false;
  // Finding the item proves the number came from AddEntry, so the index is in range.
  Entry& entry = entries_[static_cast<std::size_t>(number - 1)];
  // Filled in before EntryName is called, so the new name shows the time the entry was added when
  // the figures bring none.
  if (!figures.time.isValid()) figures.time = entry.time;
  const QString name = EntryName(figures);
  item->setText(name);
  // entry.title stays as it was, and copying and the suggested file name still use it; the tooltip
  // keeps it visible beside the new name.
  item->setToolTip(name + QLatin1Char('\n') + entry.title);
  entry.figures = std::move(figures);
  // The current row does not change here, so the selection handler will not run and the tables
  // need refreshing directly.
  if (selectedEntry() == number) tables_->Show(&*entry.figures);
  return true;
}

// Null means either an unknown number or an entry without figures. The pointer leads into
// entries_, and attaching figures to the same entry again replaces what it points to.
const ShownFigures* ResultsTab::figures(int number) const {
  if (number < 1 || number > count()) return nullptr;
  const Entry& entry = entries_[static_cast<std::size_t>(number - 1)];
  return entry.figures ? &*entry.figures : nullptr;
}

QTime ResultsTab::time(int number) const {
  // An unknown number gives an invalid QTime.
  return number >= 1 && number <= count() ? entries_[static_cast<std::size_t>(number - 1)].time : QTime();
}

bool ResultsTab::SelectEntry(int number) {
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->data(Qt::UserRole).toInt() == number) {
      list_->setCurrentRow(row);
      return true;
    }
  }
  return false;
}

int ResultsTab::selectedEntry() const {
  const QListWidgetItem* item = list_->currentItem();
  // 0 is free to mean no selection because numbers start at 1.
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

int ResultsTab::count() const { return static_cast<int>(entries_.size()); }

QString ResultsTab::title(int number) const {
  return number >= 1 && number <= count() ? entries_[number - 1].title : QString();
}

QString ResultsTab::text(int number) const {
  return number >= 1 && number <= count() ? entries_[number - 1].text : QString();
}

void ResultsTab::CopySelected() {
  const int number = selectedEntry();
  if (number == 0) return;
  // The copy puts the title and a blank line before the text; a saved file holds the text alone.
  QApplication::clipboard()->setText(entries_[number - 1].title + QStringLiteral("\n\n") + entries_[number - 1].text);
}

// False covers no selection, a cancelled dialog and a failed write; only the failed write emits
// saveFailed.
bool ResultsTab::SaveSelected() {
  const int number = selectedEntry();
  if (number == 0) return false;
  const QString folder = folder_ ? folder_() : QString();
  const QString name = SuggestedName(entries_[number - 1].title);
  const QString suggested = folder.isEmpty() ? name : QDir(folder).filePath(name);
  std::optional<QString> path;
  // A chooser that is set replaces the dialog, and its path goes straight to the write without
  // PrepareResultsFolder.
  if (chooser_) {
    path = chooser_(suggested);
  } else {
    QFileDialog dialog(this, QStringLiteral("Save Result"), QString(), QStringLiteral("Text (*.txt);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // With no results folder known, only the name is filled in and the dialog keeps its own
    // starting folder.
    if (folder.isEmpty()) {
      dialog.selectFile(name);
    } else {
      SuggestFile(dialog, suggested);
    }
    // A folder that can not be made is reported in a warning box, then the dialog opens again.
    path = RunResultSaveDialog(dialog, [](QDialog& shown) { return shown.exec(); },
                               [this](const QString& problem) { QMessageBox::warning(this, QStringLiteral("Save Result"), problem); });
  }
  if (!path) return false;
  if (!WriteBytesAtomically(*path, entries_[number - 1].text.toUtf8(), "result")) {
    emit saveFailed(QStringLiteral("Can not write the result \"%1\".").arg(*path));
    return false;
  }
  return true;
}

}  // namespace velk
