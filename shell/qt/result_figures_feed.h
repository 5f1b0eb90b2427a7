// Carries the figures of a test, a cross-validation or a random test from
// the session to the window: after each command the Results tab entries it
// added (the accuracy box, the cross-validation's summary, the random
// test's box) get their tables and their names, and an accuracy history
// item tells its accuracy and time in its tip and shows its own tables
// again when chosen.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "shell/qt/result_tables.h"

namespace velk {

class Application;
class MainWindow;

class ResultFiguresFeed {
 public:
  ResultFiguresFeed(Application& app, MainWindow& window) : app_(app), window_(window) {}

  /// Runs command `number` through the application, then feeds its figures.
  void Dispatch(int number);

 private:
  /// `recordsBefore`: the accuracy records listed before the test.
  void FeedTest(int firstNew, std::uint32_t recordsBefore);
  void FeedCrossValidation(int firstNew);
  void FeedRandomTest(int firstNew);
  void FeedHistoryItem(int number, int firstNew);
  /// Gives every new entry whose title starts with one of `titles` the figures.
  void Attach(int firstNew, std::initializer_list<const char*> titles, const ShownFigures& figures);
  /// Colour keys of the matrix's classes, as the other views key them.
  std::vector<std::uint32_t> ColourKeys(const ConfusionMatrix& matrix) const;

  Application& app_;
  MainWindow& window_;
  std::map<int, ShownFigures> byHistoryItem_;  ///< an accuracy item's figures by its number
};

}  // namespace velk
