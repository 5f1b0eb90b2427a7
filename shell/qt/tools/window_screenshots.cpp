// Takes the README's pictures of the window: runs Create and Train on the
// bundled iris sample through the menu with "Display Info" on, grabbing the
// main window in the middle of the pruning passes, the training's result box,
// the "Instances" menu with its history item, and the seven dialogs. Run
// under a display (xvfb-run):
//   qt_screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/application.h"
#include "shell/qt/box_icon.h"
#include "shell/qt/dialogs.h"
#include "shell/qt/qt_user_interface.h"

namespace velk {
namespace {

/// The widget's picture under a plain title strip with its caption, in
/// place of the frame a window manager would draw.
QImage Framed(QWidget& widget) {
  const QImage content = widget.grab().toImage();
  constexpr int kStrip = 22;
  QImage framed(content.width() + 2, content.height() + kStrip + 1, QImage::Format_RGB32);
  framed.fill(QColor(60, 60, 70));
  QPainter painter(&framed);
  painter.drawImage(1, kStrip, content);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(8, 0, framed.width() - 16, kStrip), Qt::AlignVCenter | Qt::AlignLeft,
                   widget.windowTitle());
  return framed;
}

void Save(QWidget& widget, const QString& path) {
  QApplication::processEvents();
  if (!Framed(widget).save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

/// Forwards every drawing call and grabs the window once, when the pruning
/// passes have removed half the instances (bar 2, drawn green).
class GrabbingDisplay final : public ProgressDisplay {
 public:
  GrabbingDisplay(ProgressDisplay& inner, QWidget& window, QString path)
      : inner_(inner), window_(window), path_(std::move(path)) {}
  void ShowTitle(std::string_view t) override { inner_.ShowTitle(t); }
  void ShowCaption(Bar b, std::string_view c) override { inner_.ShowCaption(b, c); }
  void ShowProgress(Bar b, Colour c, std::uint32_t i, std::uint32_t n) override {
    inner_.ShowProgress(b, c, i, n);
    if (!taken_ && b == Bar::Two && c == Colour::Green && n > 0 && i * 2 >= n) {
      taken_ = true;
      Framed(window_).save(path_);
    }
  }
  void ShowStatus(std::string_view t) override { inner_.ShowStatus(t); }
  void ClearDisplay() override { inner_.ClearDisplay(); }
  void ShowText(int x, int y, int h, Colour c, std::string_view t) override { inner_.ShowText(x, y, h, c, t); }
  void SetDisplayColour(Colour c) override { inner_.SetDisplayColour(c); }

 private:
  ProgressDisplay& inner_;
  QWidget& window_;
  QString path_;
  bool taken_ = false;
};

/// The Qt services with the display above and every box grabbed.
class ShotInterface final : public UserInterface {
 public:
  ShotInterface(QtUserInterface& ui, MainWindow& window, const QString& folder)
      : ui_(ui), window_(window), folder_(folder),
        display_(window.progressView(), window, folder + QStringLiteral("/window-training.png")) {}

  std::optional<std::string> ChooseFile(FileKind k, std::string_view f, const std::string& d) override {
    return ui_.ChooseFile(k, f, d);
  }
  void RunChoiceDialog(const ChoiceDialog& d, int& v) override { ui_.RunChoiceDialog(d, v); }
  void RunEditDialog(const EditDialog& d, std::vector<std::string>& t) override { ui_.RunEditDialog(d, t); }
  void RunTextDialog(const TextDialog& d) override { ui_.RunTextDialog(d); }
  void ShowMessage(const Message& message) override {
    auto box = MakeMessageBox(&window_, WithIconByMeaning(message));  // as the window shows it
    box->show();
    // The training's record box; the others are plain "Success" boxes.
    if (message.caption.rfind("Training Results", 0) == 0) Save(*box, folder_ + QStringLiteral("/box-training.png"));
    std::printf("box: %s\n", message.caption.c_str());
  }
  void BeginBusy() override { ui_.BeginBusy(); }
  void EndBusy() override { ui_.EndBusy(); }
  void OpenInViewer(const std::optional<std::string>&) override {}
  void OpenHelp() override {}
  void SetMenuCheck(MenuCheck item, bool checked) override { ui_.SetMenuCheck(item, checked); }
  void AppendHistoryItem(HistoryMenu m, int n, const std::string& t) override { ui_.AppendHistoryItem(m, n, t); }
  ProgressDisplay& display() override { return display_; }
  void Quit() override { ui_.Quit(); }

 private:
  QtUserInterface& ui_;
  MainWindow& window_;
  QString folder_;
  GrabbingDisplay display_;
};

}  // namespace
}  // namespace velk

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (argc != 2) {
    std::fprintf(stderr, "usage: qt_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / "velk-screenshots";
  fs::create_directories(work);
  fs::copy_file(VELK_SOURCE_DIR "/data/iris.net", work / "iris.net", fs::copy_options::overwrite_existing);

  velk::MainWindow window;
  velk::QtUserInterface qtUi(window);
  velk::ShotInterface ui(qtUi, window, folder);
  velk::Application app(ui);
  app.SetStartupSetupPath((work / "velk.stp").string());
  qtUi.SetFileChooser([&](velk::FileKind, const QString&, const QString&) -> std::optional<std::string> {
    return (work / "iris.net").string();
  });
  window.SetCommandHandler([&](int number) { app.DispatchCommand(number); });
  window.AttachWorkbench(app.workbench());
  window.AttachFigures(app.lastFigures());
  window.show();
  app.Start();

  window.Dispatch(velk::kDisplayInfoCommand);
  window.Dispatch(velk::kShowFilesCommand);
  window.Dispatch(velk::kCreateCommand);
  window.Dispatch(velk::kTrainCommand);

  // The "Instances" menu dropped down, with the training's history item.
  QMenu* instances = window.historyMenu(velk::HistoryMenu::Instances);
  instances->popup(QPoint(0, 0));
  QApplication::processEvents();
  QImage withMenu = velk::Framed(window);
  {
    QPainter painter(&withMenu);
    const QRect item = window.menuBar()->actionGeometry(instances->menuAction());
    painter.drawImage(item.left() + 1, 22 + item.bottom() + 1, instances->grab().toImage());
  }
  withMenu.save(folder + QStringLiteral("/window-history.png"));
  instances->hide();

  int measure = 1, mode = 0;
  std::string a = "1.0", b = "0.050000", c = "0.001000", start = "10", end = "90", step = "10", runs = "1";
  const std::pair<const char*, std::unique_ptr<velk::FixedDialog>> dialogs[] = {
      {"dialog-distance-measure", velk::MakeDistanceMeasureDialog(&window, measure)},
      {"dialog-learn-mode", velk::MakeLearnModeDialog(&window, mode)},
      {"dialog-learning", velk::MakeLearningParametersDialog(&window, a, b, c)},
      {"dialog-random-test", velk::MakeRandomTestDialog(&window, start, end, step)},
      {"dialog-batch-runs", velk::MakeBatchParameterDialog(&window, runs)},
      {"dialog-about", velk::MakeAboutDialog(&window)},
      {"dialog-contact", velk::MakeContactDialog(&window)},
  };
  // The seven dialogs in two rows of one picture.
  std::vector<QImage> shots;
  for (const auto& [name, dialog] : dialogs) {
    dialog->show();
    QApplication::processEvents();
    shots.push_back(velk::Framed(*dialog));
    dialog->hide();
  }
  constexpr int kGap = 8;
  const std::vector<std::vector<int>> rows = {{0, 1, 2, 3}, {4, 5, 6}};
  int width = 0, height = kGap;
  for (const auto& row : rows) {
    int w = kGap, h = 0;
    for (int k : row) {
      w += shots[k].width() + kGap;
      h = std::max(h, shots[k].height());
    }
    width = std::max(width, w);
    height += h + kGap;
  }
  QImage sheet(width, height, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  {
    QPainter painter(&sheet);
    int y = kGap;
    for (const auto& row : rows) {
      int x = kGap, h = 0;
      for (int k : row) {
        painter.drawImage(x, y, shots[k]);
        x += shots[k].width() + kGap;
        h = std::max(h, shots[k].height());
      }
      y += h + kGap;
    }
  }
  sheet.save(folder + QStringLiteral("/dialogs.png"));
  return 0;
}
