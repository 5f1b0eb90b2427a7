// Loading the help page; outside links go to the desktop.
#include "shell/qt/help_view.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace velk {

// Shows a local help page and follows its links in place, while doSetSource hands addresses with
// an outside scheme to the desktop and leaves the current page standing.
HelpView::HelpView(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("helpTab"));
  setOpenLinks(true);
  setOpenExternalLinks(false);
}

bool HelpView::ShowPage(const QString& path) {
  if (!QFileInfo(path).isReadable()) return false;
  setSource(QUrl::fromLocalFile(path));
  // A page that loads without any text counts as a failure too.
  return !toPlainText().isEmpty();
}

void HelpView::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
  if (!name.isLocalFile() && !name.isRelative() && name.scheme() != QLatin1String("qrc")) {
    QDesktopServices::openUrl(name);
    return;
  }
  QTextBrowser::doSetSource(name, type);
}

}  // namespace velk
