// Reading and showing a result file.
#include "shell/qt/text_file_view.h"

#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velk {

// Loads a result file into a read-only text box, and reads it again on demand. ShowFile stores the
// path and then goes through Reload, which the button also runs, so both take the same route
// through ReadTextFile. Without a stored path there is nothing useful to reload.
std::optional<QString> ReadTextFile(const QString& path, qint64 limit) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QString text = QString::fromLocal8Bit(file.read(limit));
  // A failed read gives an empty array, as an empty file does; the error state tells them apart.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  // With a limit of 10, a 12-byte file gets the note and a 10-byte file does not.
  if (!file.atEnd()) text += QStringLiteral("\n[… the rest of the file is not shown]\n");
  return text;
}

TextFileView::TextFileView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("viewerTab"));
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("viewerPath"));
  heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("viewerText"));
  text_->setReadOnly(true);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* reload = new QPushButton(QStringLiteral("Re&load"), this);
  connect(reload, &QPushButton::clicked, this, &TextFileView::Reload);
  auto* top = new QHBoxLayout;
  top->addWidget(heading_, 1);
  top->addWidget(reload);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(text_);
}

bool TextFileView::ShowFile(const QString& path) {
  path_ = path;
  return Reload();
}

bool TextFileView::Reload() {
  heading_->setText(path_);
  const std::optional<QString> text = ReadTextFile(path_);
  // The message replaces the old text, which would otherwise stay under the new path.
  text_->setPlainText(text.value_or(QStringLiteral("The file \"%1\" can not be read.").arg(path_)));
  return text.has_value();
}

QString TextFileView::text() const { return text_->toPlainText(); }

}  // namespace velk
