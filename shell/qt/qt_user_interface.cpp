// The Qt form of the user-interface services.
#include "shell/qt/qt_user_interface.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include <cstdlib>

#include "shell/launcher.h"
#include "shell/qt/dialogs.h"

namespace velk {
namespace {

/// While a command works, input meant for the main window is dropped, as
/// if the window held the mouse and the keyboard; dialogs and boxes that the
/// command opens take input as usual.
class InputHold final : public QObject {
 public:
  InputHold(QWidget& window, const bool& quitting) : window_(window), quitting_(quitting) {}

  bool eventFilter(QObject* target, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Close:
        // The close box is inert while a command works, as every click on
        // the window is; only "Exit" closes.
        if (target != &window_ || quitting_) return false;
        event->ignore();  // a close event left accepted would still close
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::ContextMenu: {
        auto* widget = qobject_cast<QWidget*>(target);
        return widget && widget->window() == &window_;
      }
      default:
        return false;
    }
  }

 private:
  QWidget& window_;
  const bool& quitting_;
};

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::None: return QMessageBox::NoIcon;
  }
  return QMessageBox::Warning;
}

}  // namespace

QString QtFileFilter(std::string_view filterText) {
  if (filterText.empty()) return {};
  // The last character separates the items: description, pattern, ...
  const QString text = FromUtf8(filterText);
  const QStringList items = text.split(text.back(), Qt::KeepEmptyParts);
  QStringList filters;
  for (qsizetype k = 0; k + 1 < items.size(); k += 2) {
    if (items[k + 1].isEmpty()) continue;
    QString patterns = items[k + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(items[k], patterns);
  }
  return filters.join(QStringLiteral(";;"));
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, FileKind kind, const QString& filter,
                                            const QString& startDirectory) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString(), startDirectory, filter);
  dialog->setObjectName(QStringLiteral("fileDialog"));
  if (kind == FileKind::Open) {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
  }
  // A name typed without an extension stays without one.
  dialog->setDefaultSuffix(QString());
  return dialog;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const Message& message) {
  auto box = std::make_unique<QMessageBox>(BoxIcon(message.icon), QString::fromStdString(message.caption),
                                           QString::fromStdString(message.text), QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("messageBox"));
  box->setTextFormat(Qt::PlainText);
  return box;
}

QtUserInterface::QtUserInterface(MainWindow& window) : window_(window) {}

QtUserInterface::~QtUserInterface() {
  while (busyDepth_ > 0) EndBusy();
}

std::optional<std::string> QtUserInterface::ChooseFile(FileKind kind, std::string_view filter,
                                                       const std::string& startDirectory) {
  const QString qtFilter = QtFileFilter(filter);
  if (qtFilter.isEmpty()) return std::nullopt;
  const QString start = startDirectory.empty() ? QDir::currentPath() : QFile::decodeName(startDirectory.c_str());
  if (chooser_) return chooser_(kind, qtFilter, start);
  std::unique_ptr<QFileDialog> dialog = MakeFileDialog(&window_, kind, qtFilter, start);
  if (RunModal(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog->selectedFiles().constFirst()).toStdString();
}

int QtUserInterface::RunModal(QDialog& dialog) {
  // The wait cursor belongs to the main window; over a box shown while a
  // command works the arrow is shown.
  if (busy()) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int result = dialog.exec();
  if (busy()) QApplication::restoreOverrideCursor();
  return result;
}

void QtUserInterface::RunChoiceDialog(const ChoiceDialog& dialog, int& field) {
  RunModal(*MakeChoiceDialog(&window_, dialog, field));
}

void QtUserInterface::RunEditDialog(const EditDialog& dialog, std::vector<std::string>& texts) {
  std::vector<std::string*> fields;
  for (std::string& t : texts) fields.push_back(&t);
  RunModal(*MakeEditDialog(&window_, dialog, std::move(fields)));
}

void QtUserInterface::RunTextDialog(const TextDialog& dialog) { RunModal(*MakeTextDialog(&window_, dialog)); }

void QtUserInterface::ShowMessage(const Message& message) {
  if (messages_) {
    messages_(message);
    return;
  }
  RunModal(*MakeMessageBox(&window_, message));
}

void QtUserInterface::BeginBusy() {
  if (busyDepth_++ > 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  inputHold_ = std::make_unique<InputHold>(window_, quitRequested_);
  qApp->installEventFilter(inputHold_.get());
}

void QtUserInterface::EndBusy() {
  if (busyDepth_ == 0) return;
  if (busyDepth_ == 1) {
    // Clicks and keys that came while the command worked are dropped now,
    // before the window takes input again.
    QApplication::processEvents();
    qApp->removeEventFilter(inputHold_.get());
    inputHold_.reset();
    QApplication::restoreOverrideCursor();
  }
  --busyDepth_;
}

void QtUserInterface::OpenInViewer(const std::optional<std::string>& path) {
  if (viewer_) {
    viewer_(path);
    return;
  }
  // A desktop's default viewer for the file; with no file, only a visual
  // editor the user named can be started (a terminal editor has no window).
  if (path) {
    LaunchProgram({"xdg-open", *path});
  } else {
    LaunchProgram(ViewerCommand(std::nullopt, std::getenv("VISUAL"), nullptr));
  }
}

void QtUserInterface::OpenHelp() { OpenHelpPage(); }

void QtUserInterface::SetMenuCheck(MenuCheck item, bool checked) { window_.SetCheck(item, checked); }

void QtUserInterface::AppendHistoryItem(HistoryMenu menu, int commandNumber, const std::string& text) {
  window_.AppendHistoryItem(menu, commandNumber, QString::fromStdString(text));
}

ProgressDisplay& QtUserInterface::display() { return window_.progressView(); }

void QtUserInterface::Quit() {
  quitRequested_ = true;
  window_.close();
}

}  // namespace velk
