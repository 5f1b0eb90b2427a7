// The "Results" tab: every report of the session, newest first. Selecting an
// entry shows its text, and the tables of its figures when it has some
// (a test's or a cross-validation's); the text can be copied and saved.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "shell/qt/result_tables.h"

class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace velk {

class ResultTablesView;

class ResultsTab final : public QWidget {
  Q_OBJECT

 public:
  /// Asks where to save an entry, suggesting a name; nothing: not saved.
  using SaveChooser = std::function<std::optional<QString>(const QString& suggested)>;

  explicit ResultsTab(QWidget* parent = nullptr);

  /// Adds an entry at the top and selects it; returns its number (from 1).
  int AddEntry(const QString& title, const QString& text);
  /// Selects entry `number`; false when there is none.
  bool SelectEntry(int number);
  /// The selected entry's number, or 0.
  int selectedEntry() const;

  int count() const;
  QString title(int number) const;
  QString text(int number) const;

  /// Gives entry `number` the tables of `figures` and names it by them
  /// (EntryName); false when there is no such entry.
  bool AttachFigures(int number, ShownFigures figures);
  /// The figures of entry `number`, or null.
  const ShownFigures* figures(int number) const;
  /// The time entry `number` was added.
  QTime time(int number) const;

  /// Copies the selected entry's title and text to the clipboard.
  void CopySelected();
  /// Saves the selected entry's text where the chooser says; false when
  /// nothing was saved (no entry, cancelled, or the file cannot be written).
  bool SaveSelected();
  void SetSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }
  /// Where "Save As…" suggests the file: the folder `folder` gives (made
  /// when the place is accepted); none set or empty: the name alone.
  void SetResultsFolder(std::function<QString()> folder) { folder_ = std::move(folder); }

  QListWidget& list() { return *list_; }
  QPlainTextEdit& textView() { return *text_; }
  ResultTablesView& tables() { return *tables_; }

 signals:
  /// A save failed; the message says why.
  void saveFailed(const QString& message);

 private:
  struct Entry {
    QString title, text;
    QTime time;
    std::optional<ShownFigures> figures;
  };
  QListWidgetItem* Item(int number) const;
  std::vector<Entry> entries_;  ///< by number - 1
  QListWidget* list_;
  QPlainTextEdit* text_;
  ResultTablesView* tables_;
  QPushButton* copy_;
  QPushButton* save_;
  SaveChooser chooser_;
  std::function<QString()> folder_;
};

}  // namespace velk
