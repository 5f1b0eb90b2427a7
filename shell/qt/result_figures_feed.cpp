// Reading a command's figures from the application into the Results tab.
#include "shell/qt/result_figures_feed.h"

#include <QAction>
#include <QTime>

#include "shell/application.h"
#include "shell/command_numbers.h"
#include "shell/qt/main_window.h"
#include "shell/plot/table_names.h"
#include "shell/qt/results_tab.h"
#include "shell/result_history.h"
#include "store/file_names.h"

namespace velk {

// Runs a command and then hands its figures to the Results tab entries it added. The entry count
// and the number of accuracy records are noted beforehand, because the feeders recognise new
// entries and a new record by comparing with them. If the command did not fail, its number picks a
// feeder, which converts the last figures, and Attach pairs them with entries by title. FeedTest
// also stores a new record's figures under its history item's number, which is where
// FeedHistoryItem looks them up.
void ResultFiguresFeed::Dispatch(int number) {
  ResultsTab& results = window_.tabs().results();
  const int firstNew = results.count() + 1;
  const std::uint32_t recordsBefore = app_.resultHistory().AccuracyRecordCount;
  app_.DispatchCommand(number);
  if (app_.lastCommandFailed()) return;
  if (number == kCheckAccuracyCommand) FeedTest(firstNew, recordsBefore);
  if (number == kCrossValidateCommand || number == kCrossValidateTunedCommand) FeedCrossValidation(firstNew);
  if (number == kRandomTestingCommand) FeedRandomTest(firstNew);
  if (number >= kFirstAccuracyItem && number < kFirstAccuracyItem + static_cast<int>(HistoryLimit)) {
    FeedHistoryItem(number, firstNew);
  }
}

std::vector<std::uint32_t> ResultFiguresFeed::ColourKeys(const ConfusionMatrix& matrix) const {
  const ClassIndexer index = ClassIndexerOf(app_.workbench());
  std::vector<std::uint32_t> keys;
  for (std::size_t c = 0; c < matrix.classes.size(); ++c) {
    // A class with an empty entry, a negative index or no indexer at all falls back to its
    // position in the matrix, so there is one key per class in matrix order.
    const long value = index && !matrix.classes[c].empty() ? index(matrix.classes[c].data()) : -1;
    keys.push_back(value >= 0 ? static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(c));
  }
  return keys;
}

void ResultFiguresFeed::Attach(int firstNew, std::initializer_list<const char*> titles, const ShownFigures& figures) {
  ResultsTab& results = window_.tabs().results();
  for (int entry = firstNew; entry <= results.count(); ++entry) {
    for (const char* title : titles) {
      if (results.title(entry).startsWith(QLatin1String(title))) {
        results.AttachFigures(entry, figures);
        break;
      }
    }
  }
  // The newest entry with tables is the one to look at.
  for (int entry = results.count(); entry >= firstNew; --entry) {
    // Searching from the end selects the newest entry that has figures; when none has, the
    // selection stays as it was.
    if (results.figures(entry)) {
      results.SelectEntry(entry);
      break;
    }
  }
}

void ResultFiguresFeed::FeedTest(int firstNew, std::uint32_t recordsBefore) {
  const ResultsTab& results = window_.tabs().results();
  std::optional<ShownFigures> figures =
      ShownFiguresOf(app_.lastFigures(), results.count() >= firstNew ? results.time(firstNew) : QTime::currentTime());
  // Figures of another kind, or none, leave the new entries without tables.
  if (!figures || figures->kind != ShownFigures::Kind::Test) return;
  figures->colourKeys = ColourKeys(figures->matrix);
  Attach(firstNew, {"Accuracy Results"}, *figures);
  // The record just made is listed unless the list was full before.
  const std::uint32_t listed = app_.resultHistory().AccuracyRecordCount;
  if (listed <= recordsBefore) return;
  // Items are numbered in record order: the third listed record gets kFirstAccuracyItem + 2.
  const int item = kFirstAccuracyItem + static_cast<int>(listed - 1);
  byHistoryItem_[item] = *figures;
  if (QAction* action = window_.action(item)) {
    action->setToolTip(EntryName(*figures));
    action->setStatusTip(EntryName(*figures));
  }
}

void ResultFiguresFeed::FeedCrossValidation(int firstNew) {
  const ResultsTab& results = window_.tabs().results();
  std::optional<ShownFigures> figures =
      ShownFiguresOf(app_.lastFigures(), results.count() >= firstNew ? results.time(firstNew) : QTime::currentTime());
  if (!figures || figures->kind != ShownFigures::Kind::CrossValidation) return;
  figures->colourKeys = ColourKeys(figures->matrix);
  Attach(firstNew, {"Cross-Validation Results"}, *figures);
}

// No colour keys are set here, since ShownFiguresOf fills no matrix for a random test.
void ResultFiguresFeed::FeedRandomTest(int firstNew) {
  const ResultsTab& results = window_.tabs().results();
  std::optional<ShownFigures> figures =
      ShownFiguresOf(app_.lastFigures(), results.count() >= firstNew ? results.time(firstNew) : QTime::currentTime());
  if (!figures || figures->kind != ShownFigures::Kind::RandomTest) return;
  Attach(firstNew, {"Success: Random tested"}, *figures);
}

void ResultFiguresFeed::FeedHistoryItem(int number, int firstNew) {
  const auto found = byHistoryItem_.find(number);
  if (found == byHistoryItem_.end()) return;
  ResultsTab& results = window_.tabs().results();
  // A box shown again as the newest entry is selected, not added.
  const int first = results.count() >= firstNew ? firstNew : results.count();
  // With 4 entries before and still 4 after, firstNew is 5 and entry 4 is looked at. Figures are
  // attached only if it has none; otherwise it is just selected. An empty tab gives 0 and nothing
  // happens.
  if (first >= 1 && !results.figures(first)) Attach(first, {"Accuracy Results"}, found->second);
  else if (first >= 1) results.SelectEntry(first);
}

}  // namespace velk
