// The Qt form of the user-interface services.
#include "shell/qt/qt_user_interface.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

#include "shell/command_numbers.h"
#include "shell/launcher.h"
#include "shell/qt/box_icon.h"
#include "shell/qt/dialogs.h"
#include "shell/qt/results_folder.h"
#include "shell/qt/status_text.h"
#include "shell/qt/text_file_view.h"
#include "shell/qt/tuning_front_view.h"

namespace velk {
namespace {

/// While a command works, input meant for the main window is dropped, as
/// if the window held the mouse and the keyboard; dialogs and boxes that the
/// command opens take input as usual.
class InputHold final : public QObject {
 public:
  /// While work runs that can be stopped, `stop` is its request: the Stop
  /// button takes clicks and Escape sets it.
  InputHold(QWidget& window, const bool& quitting, QWidget* stopButton, std::atomic<bool>* const& stop,
            QWidget* tabBar, std::function<void()> stopped)
      : window_(window), quitting_(quitting), stopButton_(stopButton), stop_(stop), tabBar_(tabBar),
        stopped_(std::move(stopped)) {}

  bool eventFilter(QObject* target, QEvent* event) override {
    if (stop_ && stopButton_ && target == stopButton_) return false;
    // The tabs stay reachable while work runs (the progress drawing among them).
    if (tabBar_ && target == tabBar_) {
      const QEvent::Type type = event->type();
      if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
          type == QEvent::MouseButtonDblClick) {
        return false;
      }
    }
    if (stop_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      auto* widget = qobject_cast<QWidget*>(target);
      if (widget && widget->window() == &window_) {
        *stop_ = true;
        if (stopped_) stopped_();
        return true;
      }
    }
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
  QWidget* stopButton_;
  std::atomic<bool>* const& stop_;
  QWidget* tabBar_;
  std::function<void()> stopped_;
};

/// Escape that reaches a dialog (from any of its controls) presses its OK.
class EscapeAsOk final : public QObject {
 public:
  EscapeAsOk(QPushButton& ok, QObject* parent) : QObject(parent), ok_(ok) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    ok_.click();
    return true;
  }

 private:
  QPushButton& ok_;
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

QString SuggestedSaveName(const QString& qtFilter, const QString& lastOpened) {
  const qsizetype star = qtFilter.indexOf(QStringLiteral("*."));
  if (star < 0) return {};
  qsizetype end = star + 2;
  while (end < qtFilter.size() && qtFilter[end].isLetterOrNumber()) ++end;
  const QString extension = qtFilter.mid(star + 1, end - star - 1).toLower();
  if (extension.size() < 2) return {};
  if (extension == QLatin1String(".stp")) return QStringLiteral("velk.stp");
  const QString base = QFileInfo(lastOpened).completeBaseName();
  return base.isEmpty() ? QString() : base + extension;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const Message& message) {
  auto box = std::make_unique<QMessageBox>(BoxIcon(message.icon), QString::fromStdString(message.caption),
                                           QString::fromStdString(ShownText(message)), QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("messageBox"));
  box->setTextFormat(Qt::PlainText);
  return box;
}

std::vector<std::string> UserViewerCommand(const std::string& path, const char* visual) {
  std::vector<std::string> argv = ViewerCommand(path, visual, nullptr);
  return argv;
}

QtUserInterface::QtUserInterface(MainWindow& window) : window_(window) {
  QObject::connect(&window_, &MainWindow::openFileRequested, &window_,
                   [this](const QString& path) { OpenDataFile(path); });
  QObject::connect(&window_.tabs().tuningFront(), &TuningFrontView::settingChosen, &window_,
                   [this](const QString& table, int row) { UseTunedSetting(table, row); });
  window_.SetCommandPreparer(
      [this](int number) {
        gauge_.Reset();
        openedForCommand_.clear();
        return AskFoldRun(number);
      },
      [this] {
        ahead_.clear();
        openedForCommand_.clear();
        if (toldProgress_) window_.statusBar()->clearMessage();
        toldProgress_ = false;
      });
  // Work that runs on the window's thread (a test, a classification) tells
  // its progress as it counts; work on a worker is told by RunWork's ticks.
  gauge_.SetListener(
      [this] {
        if (stop_ || QThread::currentThread() != window_.thread()) return;
        const WorkGauge::Reading reading = gauge_.Read();
        window_.statusBar()->showMessage(QString::fromStdString(
            GaugeText(reading, -1, reading.commandSeconds, false, /*stoppable=*/false)));
        window_.statusBar()->repaint();
        toldProgress_ = true;
      },
      std::chrono::milliseconds(250));
}

bool QtUserInterface::UseTunedSetting(const QString& tablePath, int row) {
  if (busy() || row < 1) return false;
  pendingOpen_ = QFile::encodeName(tablePath).toStdString();
  pendingTexts_ = std::vector<std::string>{std::to_string(row)};
  window_.Dispatch(kUseTunedSettingCommand);
  pendingOpen_.reset();
  pendingTexts_.reset();
  return true;
}

bool QtUserInterface::AskFoldRun(int number) {
  ahead_.clear();
  const Workbench* wb = window_.tabs().workbench();
  // Answered question by question through the file chooser (tests that
  // script each dialog): asked one by one, as velk asks them.
  if (!wb || busy() || (chooser_ && !foldRunChooser_)) return true;
  QString title;
  if (number == kCrossValidateCommand) title = QStringLiteral("Cross-Validate");
  if (number == kCrossValidateTunedCommand) title = QStringLiteral("Cross-Validate Tuned");
  if (number == kTuneCommand) title = QStringLiteral("Tune");
  if (title.isEmpty()) return true;
  const FoldRunRequest defaults = DefaultFoldRunRequest(*wb, lastOpened_);
  std::optional<FoldRunRequest> request;
  if (foldRunChooser_) {
    request = foldRunChooser_(title, defaults);
    // Answered by a test: checked as the dialog checks, told as a box.
    if (request) {
      if (const QString problem = CheckFoldRunRequest(*request); !problem.isEmpty()) {
        ShowMessage(Message{problem.toStdString(), title.toStdString(), MessageIcon::Error});
        return false;
      }
    }
  } else {
    FoldRunDialog dialog(&window_, title, defaults);
    if (RunModal(dialog) == QDialog::Accepted) request = dialog.request();
  }
  if (!request) return false;
  // The session asks for the data set, then the result file, then the folds.
  ahead_.push_back({AnswerAhead::Kind::Open, QFile::encodeName(request->dataFile).toStdString()});
  ahead_.push_back({AnswerAhead::Kind::Save, QFile::encodeName(request->resultBase).toStdString() + ".out"});
  ahead_.push_back({AnswerAhead::Kind::Folds, request->folds.toStdString()});
  return true;
}

bool QtUserInterface::OpenDataFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const bool data = suffix == QLatin1String("net") || suffix == QLatin1String("csv") || suffix == QLatin1String("arff");
  const int number = data ? kCreateCommand : suffix == QLatin1String("sav") ? kLoadCommand : 0;
  if (number == 0 || busy()) return false;
  pendingOpen_ = QFile::encodeName(path).toStdString();
  window_.Dispatch(number);
  pendingOpen_.reset();
  return true;
}

void QtUserInterface::SetMessageSink(MessageSink sink) {
  messages_ = std::move(sink);
  if (messages_ && !window_.hasUnsavedModelQuestion()) {
    window_.SetUnsavedModelQuestion([] { return MainWindow::UnsavedAnswer::Discard; });
  }
}

void QtUserInterface::ReadColumnsAgainInto(Workbench& wb) {
  QObject::connect(&window_.tabs(), &WorkbenchTabs::columnsChosen, &window_,
                   [this, &wb](const QString& className, const QStringList& ignore) {
                     if (busy() || wb.named.columnsFile.empty()) return;
                     wb.named.options.className = className.toStdString();
                     wb.named.options.ignore.clear();
                     for (const QString& name : ignore) {
                       if (name != className) wb.named.options.ignore.push_back(name.toStdString());
                     }
                     OpenDataFile(QFile::decodeName(wb.named.columnsFile.c_str()));
                   });
}

void QtUserInterface::StartOrFallBack(const std::vector<std::string>& argv, std::function<void()> fallback) {
  if (argv.empty()) {
    fallback();
    return;
  }
  QStringList arguments;
  for (std::size_t k = 1; k < argv.size(); ++k) arguments << QFile::decodeName(argv[k].c_str());
  // The process object lives on while the program runs; an ending in
  // failure (xdg-open finding no viewer) shows the window's own view.
  auto* process = new QProcess(&window_);
  process->setProgram(QFile::decodeName(argv[0].c_str()));
  process->setArguments(arguments);
  process->setStandardInputFile(QProcess::nullDevice());
  auto done = std::make_shared<bool>(false);
  auto once = [fallback, done] {
    if (*done) return;
    *done = true;
    fallback();
  };
  QObject::connect(process, &QProcess::errorOccurred, &window_, [process, once](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
      once();
      process->deleteLater();
    }
  });
  QObject::connect(process, &QProcess::finished, &window_, [process, once](int code, QProcess::ExitStatus status) {
    if (code != 0 || status != QProcess::NormalExit) once();
    process->deleteLater();
  });
  process->start();
}

QtUserInterface::~QtUserInterface() {
  while (busyDepth_ > 0) EndBusy();
  // A viewer still open stays open when the window goes.
  for (QProcess* process : window_.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
    QObject::disconnect(process, nullptr, &window_, nullptr);
    process->setParent(nullptr);
  }
}

std::optional<std::string> QtUserInterface::ChooseFile(FileKind kind, std::string_view filter,
                                                       const std::string& startDirectory) {
  const QString qtFilter = QtFileFilter(filter);
  if (qtFilter.isEmpty()) return std::nullopt;
  const QString start = startDirectory.empty() ? QDir::currentPath() : QFile::decodeName(startDirectory.c_str());
  if (pendingOpen_ && kind == FileKind::Open) {
    std::optional<std::string> dropped = std::move(pendingOpen_);
    pendingOpen_.reset();
    lastOpened_ = QFile::decodeName(dropped->c_str());
    if (openedForCommand_.isEmpty()) openedForCommand_ = lastOpened_;
    window_.NoteOpenedFile(lastOpened_);
    return dropped;
  }
  std::optional<std::string> chosen;
  const AnswerAhead::Kind wanted = kind == FileKind::Open ? AnswerAhead::Kind::Open : AnswerAhead::Kind::Save;
  if (!ahead_.empty() && ahead_.front().kind == wanted) {
    chosen = std::move(ahead_.front().text);
    ahead_.pop_front();
  } else if (chooser_) {
    chosen = chooser_(kind, qtFilter, start);
  } else {
    chosen = RunFileDialog(kind, qtFilter, start);
  }
  if (chosen && kind == FileKind::Open) {
    lastOpened_ = QFile::decodeName(chosen->c_str());
    if (openedForCommand_.isEmpty()) openedForCommand_ = lastOpened_;
    window_.NoteOpenedFile(lastOpened_);
  }
  return chosen;
}

std::optional<std::string> QtUserInterface::RunFileDialog(FileKind kind, const QString& qtFilter, QString start) {
  const Workbench* wb = window_.tabs().workbench();
  const QString resultExtension = kind == FileKind::Save ? ResultFileExtension(qtFilter) : QString();
  const QString suggested = wb && !resultExtension.isEmpty()
                          ? SuggestedResultFile(LoadedDataFile(*wb, lastOpened_), openedForCommand_, resultExtension)
                          : QString();
  // Other files start beside the data set, not in the results folder the
  // last result was saved in.
  if (const QString dataFile = wb && resultExtension.isEmpty() ? LoadedDataFile(*wb, lastOpened_) : QString();
      !dataFile.isEmpty()) {
    const QString dataFolder = QFileInfo(dataFile).absolutePath();
    if (QDir(start) == QDir(QDir(dataFolder).filePath(QStringLiteral("results")))) start = dataFolder;
  }
  std::unique_ptr<QFileDialog> dialog = MakeFileDialog(&window_, kind, qtFilter, start);
  if (!suggested.isEmpty()) {
    SuggestFile(*dialog, suggested);
  } else if (kind == FileKind::Save) {
    if (const QString name = SuggestedSaveName(qtFilter, lastOpened_); !name.isEmpty()) dialog->selectFile(name);
  }
  std::optional<QString> file;
  if (!resultExtension.isEmpty()) {
    // The results folder is made once the place is accepted.
    const auto run = [this](QDialog& shown) { return RunModal(shown); };
    const auto tell = [this](const QString& problem) {
      ShowMessage(Message{problem.toStdString(), "Results Folder", MessageIcon::Error});
    };
    file = RunResultSaveDialog(*dialog, run, tell);
  } else if (RunModal(*dialog) == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
    file = dialog->selectedFiles().constFirst();
  }
  if (!file) return std::nullopt;
  return QFile::encodeName(*file).toStdString();
}

int QtUserInterface::RunModal(QDialog& dialog) {
  // The wait cursor belongs to the main window; over a box shown while a
  // command works the arrow is shown.
  if (busy()) QApplication::setOverrideCursor(Qt::ArrowCursor);
  // In the window, Escape ends a dialog as its OK button does (the values
  // typed are taken); the dialog itself still ends only through OK.
  if (auto* ok = qobject_cast<FixedDialog*>(&dialog) ? dialog.findChild<QPushButton*>(QStringLiteral("ok")) : nullptr) {
    dialog.installEventFilter(new EscapeAsOk(*ok, &dialog));
  }
  const int result = dialog.exec();
  if (busy()) QApplication::restoreOverrideCursor();
  return result;
}

void QtUserInterface::RunChoiceDialog(const ChoiceDialog& dialog, int& field) {
  RunModal(*MakeChoiceDialog(&window_, dialog, field));
}

void QtUserInterface::RunEditDialog(const EditDialog& dialog, std::vector<std::string>& texts) {
  if (!ahead_.empty() && ahead_.front().kind == AnswerAhead::Kind::Folds && texts.size() == 1) {
    texts[0] = std::move(ahead_.front().text);
    ahead_.pop_front();
    return;
  }
  if (pendingTexts_ && pendingTexts_->size() == texts.size()) {
    texts = std::move(*pendingTexts_);
    pendingTexts_.reset();
    return;
  }
  std::vector<std::string*> fields;
  for (std::string& t : texts) fields.push_back(&t);
  RunModal(*MakeEditDialog(&window_, dialog, std::move(fields)));
}

void QtUserInterface::RunTextDialog(const TextDialog& dialog) { RunModal(*MakeTextDialog(&window_, dialog)); }

Status QtUserInterface::RunWork(const std::function<Status()>& work, std::atomic<bool>& stop) {
  // The views that read the table let go of it while the worker changes it.
  window_.tabs().Detach();
  stop_ = &stop;
  QAction& stopAction = window_.stopAction();
  stopAction.setEnabled(true);
  const QMetaObject::Connection pressed = QObject::connect(&stopAction, &QAction::triggered, &window_, [this, &stop] {
    stop = true;
    ShowStopping();
  });
  // The status bar tells what runs, how far it is, the time taken and the
  // time left a few times a second, whatever DisplayInfo says, and
  // "Stopping…" at once.
  QElapsedTimer elapsed;
  elapsed.start();
  gauge_.Reset();
  auto showWorking = [this, &elapsed, &stop] {
    window_.statusBar()->showMessage(QString::fromStdString(GaugeText(gauge_.Read(), window_.progressView().firstBarFraction(),
                                                                      static_cast<double>(elapsed.elapsed()) / 1000.0,
                                                                      stop.load())));
  };
  showWorking();
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, &window_, showWorking);
  ticks.start(250);

  std::optional<Status> result;
  QEventLoop loop;
  std::thread worker([&] {
    Status status = Status::Ok();
    try {
      status = work();
    } catch (const std::bad_alloc&) {
      status = Status::OutOfMemory("Not enough memory to finish the command.");
    }
    // Queued behind the drawing the work posted, so that all of it shows.
    QMetaObject::invokeMethod(&loop, [&result, &loop, status] {
      result = status;
      loop.quit();
    }, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();

  ticks.stop();
  QObject::disconnect(pressed);
  window_.statusBar()->clearMessage();
  stopAction.setText(QStringLiteral("Stop"));
  stopAction.setEnabled(false);
  stop_ = nullptr;
  return result.value_or(Status::Ok());
}

void QtUserInterface::ShowStopping() {
  // Heard at once: the button says so and takes no second press, and the
  // status bar says the work ends at its next check.
  QAction& stopAction = window_.stopAction();
  stopAction.setText(QStringLiteral("Stopping…"));
  stopAction.setEnabled(false);
  window_.statusBar()->showMessage(QStringLiteral("Stopping… the work ends at its next check."));
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUserInterface::ShowMessage(const Message& message) {
  // A notice from the worker waits for its box on the window's thread.
  if (QThread::currentThread() != window_.thread()) {
    QMetaObject::invokeMethod(&window_, [this, &message] { ShowMessage(message); }, Qt::BlockingQueuedConnection);
    return;
  }
  window_.tabs().AddReport(QString::fromStdString(message.caption), QString::fromStdString(ShownText(message)));
  if (messages_) {
    messages_(message);
    return;
  }
  RunModal(*MakeMessageBox(&window_, WithIconByMeaning(message)));
}

void QtUserInterface::BeginBusy() {
  if (busyDepth_++ > 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  inputHold_ = std::make_unique<InputHold>(window_, quitRequested_,
                                           window_.toolBar().widgetForAction(&window_.stopAction()), stop_,
                                           &window_.tabs().tabBar(), [this] { ShowStopping(); });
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
  if (path) {
    const QString file = QFile::decodeName(path->c_str());
    if (std::optional<QString> text = ReadTextFile(file)) window_.tabs().AddReport(QFileInfo(file).fileName(), *text);
  }
  if (viewer_) {
    viewer_(path);
    return;
  }
  // The user's visual editor or the desktop's viewer for the file, and the
  // window's own viewer tab when there is neither; with no file, only a
  // visual editor the user named can be started (a terminal editor has no
  // window).
  if (path) {
    const QString file = QFile::decodeName(path->c_str());
    StartOrFallBack(UserViewerCommand(*path, std::getenv("VISUAL")), [this, file] { window_.tabs().ShowFile(file); });
  } else {
    // Never silently nothing: the status bar says why no editor came up.
    const std::vector<std::string> editor = ViewerCommand(std::nullopt, std::getenv("VISUAL"), nullptr);
    StartOrFallBack(editor, [this, none = editor.empty()] {
      window_.statusBar()->showMessage(none ? QStringLiteral("No editor to start: set VISUAL to the editor's command.")
                                            : QStringLiteral("The editor named by VISUAL could not be started."),
                                       10000);
    });
  }
}

void QtUserInterface::OpenHelp() {
  const std::optional<std::string> page = FindHelpPage();
  if (!page) {
    window_.tabs().ShowHelp(QString());
    return;
  }
  const QString file = QFile::decodeName(page->c_str());
  StartOrFallBack({"xdg-open", *page}, [this, file] { window_.tabs().ShowHelp(file); });
}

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
