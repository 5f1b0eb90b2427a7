// The window's own viewer for result files (logs, reports, rules): the
// file's text, read-only, with its path above it.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;

namespace velk {

class TextFileView final : public QWidget {
  Q_OBJECT

 public:
  explicit TextFileView(QWidget* parent = nullptr);

  /// Shows the file's text; false (and a line saying so) when it cannot be read.
  bool ShowFile(const QString& path);
  /// Reads the file again.
  bool Reload();

  QString path() const { return path_; }
  QString text() const;

 private:
  QString path_;
  QLabel* heading_;
  QPlainTextEdit* text_;
};

/// A text file's contents, at most `limit` bytes (a note marks the cut);
/// nothing when it cannot be read.
std::optional<QString> ReadTextFile(const QString& path, qint64 limit = 32 * 1024 * 1024);

}  // namespace velk
