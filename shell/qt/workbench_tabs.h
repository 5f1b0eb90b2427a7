// The main window's central area in tabs: the progress drawing is the first
// tab, then the data, the results, the learning curve, the 2-D view and the
// tuning front, and on demand a viewer tab for result files and the help
// view. The tab bar and the pages live inside the progress drawing's widget,
// along its bottom edge where the drawing never reaches, so the drawing keeps
// its window pixels.
// Views of the workbench are brought up to date after each command, each
// when shown.
#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "experiments/result_figures.h"
#include "store/workbench.h"

class QChartView;
class QStackedWidget;
class QTabBar;

namespace velk {

class DataTab;
class FeatureView;
class HelpView;
class LearningCurveView;
class ProgressView;
class ResultsTab;
class TextFileView;
class TuningFrontView;

class WorkbenchTabs final : public QWidget {
  Q_OBJECT

 public:
  /// Puts the tabs into `progress`, the drawing that is the first tab.
  explicit WorkbenchTabs(ProgressView& progress);

  int count() const;
  int currentIndex() const;
  void setCurrentIndex(int index);
  void setCurrentWidget(QWidget* page);
  /// The page of tab `index`; the progress drawing for tab 0.
  QWidget* widget(int index) const;
  int indexOf(QWidget* page) const;
  QString tabText(int index) const;
  QTabBar& tabBar() { return *bar_; }

  /// The views show this workbench from now on.
  void Attach(const Workbench& wb);
  const Workbench* workbench() const { return wb_; }
  /// The session's figures of its last result, which the views draw after
  /// a command (the learning curve of a random test).
  void AttachFigures(const ResultFigures& figures) { figures_ = &figures; }
  const ResultFigures* figures() const { return figures_; }

  /// The table may change: the views that read it let go until Refresh.
  void Detach();
  /// Brings the views up to date after command `number` ran; `lastOpened`
  /// is the file its open dialog chose (a test file's path with its extension).
  void AfterCommand(int number, const std::string& lastOpened = {});

  /// A report of the session under its box caption; an entry equal to the
  /// newest is selected instead.
  void AddReport(const QString& caption, const QString& text);
  /// Shows a result file in the viewer tab and brings it forward; also keeps
  /// its text among the results. False when the file cannot be read.
  bool ShowFile(const QString& path);
  /// Shows the help page in the help view and brings it forward.
  bool ShowHelp(const QString& path);

  ProgressView& progress() { return *progress_; }
  DataTab* data() { return data_; }
  ResultsTab& results() { return *results_; }
  LearningCurveView& curve() { return *curve_; }
  TuningFrontView& tuningFront() { return *tuning_; }
  FeatureView& featureView() { return *featureView_; }
  TextFileView* viewer() { return viewer_; }
  HelpView* help() { return help_; }

  /// The view that chooses the class and the columns to ignore.
 signals:
  void columnsChosen(const QString& className, const QStringList& ignore);

 public:
  /// The chart view of the tab shown (the learning curve, the tuning front,
  /// the 2-D view), or null.
  QChartView* shownChartView();

  /// Names of the features and outputs, shown wherever a feature is named.
  void SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs);

 private:
  /// Draws the tab at `index` again when its data changed since last shown.
  void RefreshShown(int index);
  void RefreshData();
  void RefreshFeatureView();
  /// Draws the learning curve of the last random test's figures.
  void ShowCurveOfFigures();
  /// Draws the tuning table `table` (RESULT.tune.csv) and brings it forward
  /// when it is another table, or written since it was drawn.
  void LoadTuningFront(const std::string& table);

  int AddPage(QWidget* page, const QString& title, bool closable);
  void RemovePage(QWidget* page);
  /// Covers the drawing with the current page, or only the tab bar's strip.
  void Place();
  bool eventFilter(QObject* watched, QEvent* event) override;

  const Workbench* wb_ = nullptr;
  const ResultFigures* figures_ = nullptr;
  ProgressView* progress_;
  QTabBar* bar_;
  QStackedWidget* pages_;
  DataTab* data_ = nullptr;
  ResultsTab* results_;
  LearningCurveView* curve_;
  TuningFrontView* tuning_;
  std::string tuningShown_;  ///< the table drawn and when it was written, to tell a new one
  FeatureView* featureView_;
  TextFileView* viewer_ = nullptr;
  HelpView* help_ = nullptr;
  bool working_ = false;  ///< between Detach and AfterCommand: the views keep what they show
  bool dataDirty_ = true;
  bool planeDirty_ = true;
  std::vector<std::vector<double>> misclassified_;
  std::vector<std::string> inputNames_, outputNames_;
};

/// Whether the table looks trained: a row removed, or a kept row with a radius.
bool TableIsTrained(const InstanceTable& table);

}  // namespace velk
