// Parsing the plot commands and drawing their charts on Qt's offscreen
// platform.
#include "shell/plot/plot_command.h"

#include <QApplication>
#include <QChart>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/plot/chart_file.h"
#include "shell/plot/feature_plane_chart.h"
#include "shell/plot/learning_curve_chart.h"
#include "shell/plot/learning_curve_figures.h"
#include "shell/plot/misclassified_examples.h"
#include "shell/plot/table_names.h"
#include "shell/plot/tuning_front_chart.h"
#include "store/file_names.h"

namespace velk {
namespace {

// Carries out the plot commands. RunPlotCommand picks PlotCurve, PlotTune or PlotView by the
// second word and the number of words. Each of them checks its data first, then calls
// EnsureApplication, builds its chart and hands it to Save, which writes the picture and prints
// its path. The application must exist before a chart is made, and bad data is reported without
// starting Qt. Failures are told on err and return false.
constexpr QSize kPictureSize(1000, 700);

// The handler that was in place before QuietHandler, to which it passes on the messages it does
// not drop.
QtMessageHandler defaultHandler = nullptr;

// Without a desktop session Qt notes the missing runtime folder; the
// pictures do not need one.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("XDG_RUNTIME_DIR"))) return;
  if (defaultHandler) defaultHandler(type, context, text);
}

/// The application the charts need, made once, on the offscreen platform;
/// the process keeps its numeric locale.
void EnsureApplication() {
  // An application that already exists is left as it is, with its own platform and message
  // handler.
  if (QCoreApplication::instance()) return;
  defaultHandler = qInstallMessageHandler(QuietHandler);
  // Copied into a string because a later setlocale call may overwrite the text it points to.
  // QApplication may set the locale from the environment, which could turn the decimal point into
  // a comma in numbers read or written afterwards.
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  // Must be set before the constructor runs, since the platform is chosen there.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv, so they are static in order to live as long as
  // it does.
  static int argc = 1;
  static char name[] = "velk";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives as long as the process
  std::setlocale(LC_ALL, locale.c_str());
}

/// Feature `word`: a number from 1, or an input's name.
std::optional<std::uint32_t> FeatureOf(const std::string& word, const Workbench& wb) {
  const std::vector<std::string> names = InputNames(wb);
  // Names are tried before numbers, so an input named "2" wins over the second feature. Without
  // usable names the list is empty and only numbers work.
  for (std::size_t f = 0; f < names.size(); ++f) {
    if (names[f] == word) return static_cast<std::uint32_t>(f);
  }
  char* end = nullptr;
  const long number = std::strtol(word.c_str(), &end, 10);
  // The whole word must be a number in range: with 4 inputs, "4" gives index 3, while "0", "5" and
  // "2x" give nothing.
  if (end == word.c_str() || *end != '\0' || number < 1 || number > static_cast<long>(wb.table.NumInputs)) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(number - 1);
}

bool Save(QChart& chart, const std::string& path, std::ostream& out, std::ostream& err) {
  QString error;
  if (!SaveChartPicture(chart, QString::fromStdString(path), kPictureSize, &error)) {
    err << "velk: " << error.toStdString() << "\n";
    return false;
  }
  // Printed only after a successful save, so out names only pictures that were written.
  out << path << "\n";
  return true;
}

bool PlotCurve(const std::string& resultPath, const std::string& picture, std::ostream& out, std::ostream& err) {
  // Used only in the message below; ReadLearningCurveFile works out its own paths from resultPath.
  const std::string report = WithExtension(WithoutExtension(resultPath), ".out");
  std::optional<LearningCurve> curve = ReadLearningCurveFile(resultPath);
  // A report with a good first line but no runs reads as a curve without points, which is refused
  // here as well.
  if (!curve || curve->points.empty()) {
    err << "velk: \"" << report << "\" is not the report of a random test with runs.\n";
    return false;
  }
  EnsureApplication();
  auto chart = MakeLearningCurveChart(*curve);
  return Save(*chart, picture, out, err);
}

bool PlotTune(const std::string& resultPath, const std::string& picture, std::ostream& out, std::ostream& err) {
  const std::optional<std::vector<TuningPoint>> points = ReadTuningTable(resultPath);
  if (!points) {
    err << "velk: \"" << resultPath << "\" is not the result of a tuning (no readable .tune.csv).\n";
    return false;
  }
  EnsureApplication();
  auto chart = MakeTuningFrontChart(*points, BareName(WithoutExtension(resultPath)));
  return Save(*chart, picture, out, err);
}

bool PlotView(const std::string& x, const std::string& y, const std::string& picture, const Workbench& wb,
              std::ostream& out, std::ostream& err) {
  if (wb.table.NumInstances == 0) {
    err << "velk: no instances are loaded to plot.\n";
    return false;
  }
  const std::optional<std::uint32_t> fx = FeatureOf(x, wb), fy = FeatureOf(y, wb);
  if (!fx || !fy) {
    // When both words are wrong, the first one is named.
    err << "velk: \"" << (fx ? y : x) << "\" is not a feature: give 1.." << wb.table.NumInputs
        << " or a feature's name.\n";
    return false;
  }
  EnsureApplication();
  FeaturePlane plane = FeaturePlaneOf(wb, *fx, *fy);
  // The last test's misclassified examples as stars, as the window marks them.
  if (!wb.TestSetName.empty()) {
    for (const char* extension : {".tes", ".csv", ".arff"}) {
      const std::string file = WithExtension(wb.TestSetName, extension);
      std::error_code error;
      // With the error code the test does not throw; a file that cannot be examined counts as
      // absent.
      if (!std::filesystem::is_regular_file(file, error)) continue;
      // The first file found ends the search even when it cannot be read; the picture is then
      // drawn without marks.
      if (auto wrong = MisclassifiedExamples(wb, file)) plane.misclassified = std::move(*wrong);
      break;
    }
  }
  auto chart = MakeFeaturePlaneChart(plane);
  return Save(*chart, picture, out, err);
}

}  // namespace

const char* PlotUsage() {
  return "  plot curve RESULTPATH OUT.png|svg        the learning curve of a random test\n"
         "  plot view FEATURE_X FEATURE_Y OUT.png|svg the 2-D view of the table (features 1.. or names)\n"
         "  plot tune RESULTPATH OUT.png|svg         accuracy against rows kept of a tuning\n";
}

std::optional<bool> RunPlotCommand(const std::vector<std::string>& words, const Workbench& wb, std::ostream& out,
                                   std::ostream& err) {
  // Nullopt tells the caller that the words are not for this command. A plot command with a wrong
  // form is taken, and answered with the usage and false.
  if (words.empty() || words[0] != "plot") return std::nullopt;
  if (words.size() == 4 && words[1] == "curve") return PlotCurve(words[2], words[3], out, err);
  if (words.size() == 4 && words[1] == "tune") return PlotTune(words[2], words[3], out, err);
  if (words.size() == 5 && words[1] == "view") return PlotView(words[2], words[3], words[4], wb, out, err);
  err << "velk: usage:\n" << PlotUsage();
  return false;
}

}  // namespace velk
