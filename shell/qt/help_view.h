// The window's own help view: the shipped help page in a text browser, used
// when no web browser can be started.
#pragma once

#include <QTextBrowser>

namespace velk {

class HelpView final : public QTextBrowser {
  Q_OBJECT

 public:
  explicit HelpView(QWidget* parent = nullptr);

  /// Shows the page at `path`; false when it cannot be read.
  bool ShowPage(const QString& path);

 protected:
  /// Links to other sites open outside; pages beside the help stay here.
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
};

}  // namespace velk
