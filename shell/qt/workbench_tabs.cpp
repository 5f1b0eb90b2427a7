// Assembling the tabs and keeping them in step with the workbench.
#include "shell/qt/workbench_tabs.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPalette>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <variant>

#include "experiments/tuning_table_file.h"
#include "shell/command_numbers.h"
#include "shell/qt/data_tab.h"
#include "shell/qt/feature_view.h"
#include "shell/qt/help_view.h"
#include "shell/qt/learning_curve_view.h"
#include "shell/plot/learning_curve_figures.h"
#include "shell/plot/misclassified_examples.h"
#include "shell/plot/table_names.h"
#include "shell/qt/progress_view.h"
#include "shell/qt/results_folder.h"
#include "shell/qt/results_tab.h"
#include "shell/qt/text_file_view.h"
#include "shell/qt/tuning_front_view.h"
#include "store/file_names.h"

namespace velk {
namespace {

/// Numbers below it are history items, which change nothing.
constexpr int kFirstCommand = kAboutCommand;

}  // namespace

// Looks for the traces of training in two passes. A removed row settles it at once; only when no
// row is removed are the radii read, and then those of the first 256 rows at most, so the cost
// stays bounded on a large table. A table without rows counts as untrained.
bool TableIsTrained(const InstanceTable& table) {
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    // A row beyond the end of the flags counts as kept here; without the size test a flag array
    // shorter than the table would be read past its end.
    if (k < table.activeFlags.size() && !table.active(k)) return true;
  }
  // With every row kept, a training shows in the radii; a few rows tell.
  for (std::uint32_t k = 0; k < std::min<std::uint32_t>(table.NumInstances, 256); ++k) {
    for (std::uint32_t f = 0; f < table.NumInputs; ++f) {
      if (table.radii(k)[f] != 0) return true;
    }
  }
  return false;
}

// Builds the pages that exist from the start; the Data page waits for Attach, the viewer and the
// help for their first use. The widget is a child of the drawing it partly covers, so it follows
// the drawing's size through the event filter and not through a layout.
WorkbenchTabs::WorkbenchTabs(ProgressView& progress) : QWidget(&progress), progress_(&progress) {
  setObjectName(QStringLiteral("tabs"));
  // The pages have the desktop's colours, not the drawing's grey.
  // (Every role set, or the drawing's palette would still be inherited.)
  QPalette desktop = QApplication::palette();
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      desktop.setBrush(g, r, desktop.brush(g, r));
    }
  }
  setPalette(desktop);
  bar_ = new QTabBar(this);
  bar_->setObjectName(QStringLiteral("tabBar"));
  bar_->setShape(QTabBar::RoundedSouth);
  bar_->setDocumentMode(true);
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  bar_->setAutoFillBackground(true);
  pages_ = new QStackedWidget(this);
  pages_->setAutoFillBackground(true);

  results_ = new ResultsTab(this);
  // Asked each time the folder is needed, as no workbench is attached yet at this point.
  results_->SetResultsFolder([this] { return wb_ ? LoadedResultsFolder(*wb_) : QString(); });
  curve_ = new LearningCurveView(this);
  tuning_ = new TuningFrontView(this);
  featureView_ = new FeatureView(this);
  // An empty page holds index 0, so that a tab and its page have the same index in the bar and in
  // the stack. widget() and indexOf() put the drawing in its place.
  AddPage(new QWidget(this), QStringLiteral("Progress"), false);  // the drawing shows through
  AddPage(results_, QStringLiteral("Re&sults"), false);
  AddPage(curve_, QStringLiteral("Learning &Curve"), false);
  AddPage(featureView_, QStringLiteral("&2-D View"), false);
  AddPage(tuning_, QStringLiteral("Tuning Fr&ont"), false);

  connect(bar_, &QTabBar::tabCloseRequested, this, [this](int index) { RemovePage(widget(index)); });
  // Connected after the first pages are in, since adding the first tab already changes the current
  // index. The page is switched first, then sized, then refreshed if its data is out of date.
  connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
    pages_->setCurrentIndex(index);
    Place();
    RefreshShown(index);
  });
  progress.installEventFilter(this);
  Place();
}

// Appends to the stack and to the bar together; the two must stay in the same order, because one
// index serves both.
int WorkbenchTabs::AddPage(QWidget* page, const QString& title, bool closable) {
  pages_->addWidget(page);
  const int index = bar_->addTab(title);
  if (closable) {
    auto* close = new QToolButton(bar_);
    close->setAutoRaise(true);
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Close this tab"));
    // Captures the page and not its index, which shifts when a tab before it is inserted or
    // removed.
    connect(close, &QToolButton::clicked, this, [this, page] { RemovePage(page); });
    bar_->setTabButton(index, QTabBar::RightSide, close);
  }
  return index;
}

// Only the viewer and the help can be closed; any other page, or null, is ignored. The member is
// cleared so that the next ShowFile or ShowHelp creates a new page.
void WorkbenchTabs::RemovePage(QWidget* page) {
  if (!page || (page != viewer_ && page != help_)) return;
  const int index = indexOf(page);
  if (index < 0) return;
  // Goes to the drawing first; otherwise the bar would pick a neighbouring tab itself when its
  // current one is removed.
  if (bar_->currentIndex() == index) bar_->setCurrentIndex(0);
  bar_->removeTab(index);
  pages_->removeWidget(page);
  if (page == viewer_) viewer_ = nullptr;
  if (page == help_) help_ = nullptr;
  // Taking a page out of the stack does not delete it. Deletion waits for the event loop, as this
  // may run inside a signal handler.
  page->deleteLater();
}

int WorkbenchTabs::count() const { return bar_->count(); }
int WorkbenchTabs::currentIndex() const { return bar_->currentIndex(); }
void WorkbenchTabs::setCurrentIndex(int index) { bar_->setCurrentIndex(index); }
void WorkbenchTabs::setCurrentWidget(QWidget* page) {
  if (const int index = indexOf(page); index >= 0) bar_->setCurrentIndex(index);
}
QWidget* WorkbenchTabs::widget(int index) const {
  if (index == 0) return progress_;
  // Gives null for an index out of range, including the -1 of a bar without a current tab.
  return index > 0 && index < pages_->count() ? pages_->widget(index) : nullptr;
}
int WorkbenchTabs::indexOf(QWidget* page) const { return page == progress_ ? 0 : pages_->indexOf(page); }
QString WorkbenchTabs::tabText(int index) const { return bar_->tabText(index); }

// Lays out by hand within the drawing. With an area of 600 by 400 and a bar 24 high, the drawing's
// tab leaves this widget only the strip from y = 376; on another tab it takes the whole area, the
// page 376 high and the bar below it.
void WorkbenchTabs::Place() {
  const QRect area = progress_->rect();
  const int barHeight = bar_->sizeHint().height();
  if (bar_->currentIndex() <= 0) {
    // Only the strip of the tab bar covers the drawing's bottom edge.
    setGeometry(0, area.height() - barHeight, area.width(), barHeight);
    pages_->hide();
    bar_->setGeometry(0, 0, area.width(), barHeight);
  } else {
    setGeometry(area);
    pages_->setGeometry(0, 0, area.width(), area.height() - barHeight);
    pages_->show();
    bar_->setGeometry(0, area.height() - barHeight, area.width(), barHeight);
  }
  raise();
}

// Only watches: the event is passed on, so the drawing still handles its own resize.
bool WorkbenchTabs::eventFilter(QObject* watched, QEvent* event) {
  if (watched == progress_ && event->type() == QEvent::Resize) Place();
  return QWidget::eventFilter(watched, event);
}

// Keeps a pointer, so the workbench must outlive its use here. The data tab is made on the first
// call, as it needs a table to be constructed.
void WorkbenchTabs::Attach(const Workbench& wb) {
  wb_ = &wb;
  if (!data_) {
    data_ = new DataTab(wb.table, this);
    data_->SetNames(inputNames_, outputNames_);
    connect(data_, &DataTab::columnsChosen, this, &WorkbenchTabs::columnsChosen);
    // Inserted at 1 in both the stack and the bar, to keep their indices equal; the results and
    // the tabs after them move up by one.
    pages_->insertWidget(1, data_);
    bar_->insertTab(1, QStringLiteral("Data"));  // Alt+D opens the Data menu
  }
  dataDirty_ = planeDirty_ = true;
  RefreshShown(currentIndex());
}

// The names are kept as well as passed on, for a data tab made later by Attach. Names set here go
// before those derived from the workbench.
void WorkbenchTabs::SetNames(std::vector<std::string> inputs, std::vector<std::string> outputs) {
  inputNames_ = std::move(inputs);
  outputNames_ = std::move(outputs);
  if (data_) data_->SetNames(inputNames_, outputNames_);
  planeDirty_ = true;
  RefreshShown(currentIndex());
}

// Stays in effect until AfterCommand; meanwhile choosing a tab refreshes nothing, so no view reads
// a table that is being changed.
void WorkbenchTabs::Detach() {
  working_ = true;
  if (data_) data_->Detach();
  dataDirty_ = planeDirty_ = true;
}

// Ends the state begun by Detach, even without a workbench. The marks and the figures are settled
// first and the tab shown is refreshed last, so that it draws the new ones.
void WorkbenchTabs::AfterCommand(int number, const std::string& lastOpened) {
  working_ = false;
  if (!wb_) return;
  if (number >= kFirstCommand) {
    // Marks of a test belong to the table they were found on.
    misclassified_.clear();
    // With a test set named "iris" and "iris.csv" as the file last opened, the CSV is read; if
    // another file was opened last, "iris.tes" is. When no examples can be had, the marks stay
    // empty, as they were cleared above.
    if (number == kCheckAccuracyCommand && !wb_->TestSetName.empty()) {
      // The test file as chosen (a CSV or ARFF keeps its extension), else NAME.tes.
      const bool chosen = !lastOpened.empty() && WithoutExtension(lastOpened) == wb_->TestSetName;
      misclassified_ = MisclassifiedExamples(*wb_, chosen ? lastOpened : wb_->TestSetName + ".tes")
                           .value_or(misclassified_);
    }
    if (number == kRandomTestingCommand) ShowCurveOfFigures();
    if (number == kTuneCommand && !wb_->ResultName.empty()) {
      LoadTuningFront(WithExtension(wb_->ResultName, ".tune.csv"));
    }
    // The table a setting was taken from, when another than the one drawn.
    if (number == kUseTunedSettingCommand && !lastOpened.empty()) LoadTuningFront(TuningTablePath(lastOpened));
    // Comes after the loads above, so the rings also fall on a table just drawn.
    tuning_->MarkInForce(wb_->settings);
  }
  dataDirty_ = planeDirty_ = true;
  RefreshShown(currentIndex());
}

void WorkbenchTabs::ShowCurveOfFigures() {
  // Null when no figures are attached or when the last result is of another kind; the curve drawn
  // before then stays.
  const auto* test = figures_ ? std::get_if<RandomTestResult>(figures_) : nullptr;
  if (!test) return;
  const LearningCurve curve = LearningCurveOf(*test);
  if (!curve.points.empty()) curve_->ShowCurve(curve);
}

void WorkbenchTabs::LoadTuningFront(const std::string& table) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(table, error);
  if (error) return;
  // The path with its time of writing: the same table written again gives a new stamp, while an
  // unchanged one does not pull its tab forward again.
  const std::string stamp = table + '\n' + std::to_string(written.time_since_epoch().count());
  // A tune cancelled or refused leaves the table drawn before.
  if (stamp == tuningShown_ || !tuning_->ShowTable(table)) return;
  // Kept only once the table is drawn, so a file that failed is tried again next time.
  tuningShown_ = stamp;
  setCurrentWidget(tuning_);
}

// Refreshes only the page shown. The others keep their dirty flag until they are chosen, which
// saves redrawing views nobody looks at.
void WorkbenchTabs::RefreshShown(int index) {
  // A tab chosen while a command works shows what it showed before.
  if (working_) return;
  QWidget* page = widget(index);
  if (page && page == data_ && dataDirty_) RefreshData();
  if (page && page == featureView_ && planeDirty_) RefreshFeatureView();
}

void WorkbenchTabs::RefreshData() {
  if (!wb_ || !data_) return;
  dataDirty_ = false;
  // Without names from SetNames, the workbench's own are used, taken anew at each refresh.
  if (inputNames_.empty() && outputNames_.empty()) {
    data_->SetNames(InputNames(*wb_), OutputNames(*wb_));
  }
  const std::string classTitle = wb_->named.schema ? wb_->named.schema->classAttribute.name : std::string();
  data_->SetSchemaView(ClassNamerOf(*wb_), ClassIndexerOf(*wb_), classTitle, InputUnitsOf(*wb_));
  data_->ShowColumns(wb_->named.columns, wb_->named.options.className, wb_->named.options.ignore);
  data_->Refresh(TableIsTrained(wb_->table));
}

void WorkbenchTabs::RefreshFeatureView() {
  if (!wb_) return;
  planeDirty_ = false;
  FeaturePlane plane = FeaturePlaneOf(*wb_, 0, 1);
  if (!inputNames_.empty()) plane.featureNames = inputNames_;
  // The rows found by AfterCommand; empty unless the last command was an accuracy check that
  // yielded some.
  plane.misclassified = misclassified_;
  featureView_->ShowPlane(std::move(plane));
}

QChartView* WorkbenchTabs::shownChartView() {
  QWidget* page = widget(currentIndex());
  if (page == curve_) return &curve_->chartView();
  if (page == tuning_) return &tuning_->chartView();
  if (page == featureView_) return &featureView_->chartView();
  return nullptr;
}

// A "Failure" whose text begins "Cannot open x" is titled "Failure: Cannot open x". Only the
// newest entry is compared, so a report equal to an older one is added again. Entries count from
// 1, which makes the count the newest's number.
void WorkbenchTabs::AddReport(const QString& caption, const QString& text) {
  // A plain "Success" or "Failure" says more with its first line.
  QString title = caption;
  if (caption == QLatin1String("Success") || caption == QLatin1String("Failure")) {
    title += QStringLiteral(": ") + text.section(QLatin1Char('\n'), 0, 0);
  }
  const int newest = results_->count();
  if (newest > 0 && results_->title(newest) == title && results_->text(newest) == text) {
    results_->SelectEntry(newest);
    return;
  }
  results_->AddEntry(title, text);
}

// One viewer serves every file, its tab renamed each time. It comes forward even when reading
// fails, but only a text that was read goes to the results.
bool WorkbenchTabs::ShowFile(const QString& path) {
  if (!viewer_) {
    viewer_ = new TextFileView(this);
    AddPage(viewer_, QString(), true);
  }
  const bool read = viewer_->ShowFile(path);
  bar_->setTabText(indexOf(viewer_), QStringLiteral("Viewer: %1").arg(QFileInfo(path).fileName()));
  setCurrentWidget(viewer_);
  if (read) AddReport(QFileInfo(path).fileName(), viewer_->text());
  return read;
}

bool WorkbenchTabs::ShowHelp(const QString& path) {
  if (!help_) {
    help_ = new HelpView(this);
    AddPage(help_, QStringLiteral("Help"), true);
  }
  setCurrentWidget(help_);
  const bool shown = !path.isEmpty() && help_->ShowPage(path);
  // An empty path or a page that fails to load leaves this notice in the tab instead of an earlier
  // page.
  if (!shown) help_->setPlainText(QStringLiteral("The help page is not installed."));
  return shown;
}

}  // namespace velk
