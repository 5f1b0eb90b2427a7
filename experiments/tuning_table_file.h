// Reading back a tuning's table RESULT.tune.csv, a row a setting, for the
// views that draw it and the command that puts one of its settings in force.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "experiments/tuning_grid.h"
#include "store/status.h"

namespace velk {

inline constexpr std::string_view kTuningTableHeading =
    "mode,measure,alpha,delta,epsilon,fallback,accuracy,sd,mean_kept,kept_percent,seconds,front,best";
/// The most rows a table may hold.
inline constexpr std::size_t kMaxTuningRows = 100000;

/// One row as the table holds it (the reals as rounded there).
struct TuningTableRow {
  TuningSetting setting;
  double accuracy = 0;     ///< percent
  double sd = 0;
  double meanKept = 0;
  double keptPercent = 0;  ///< of the rows a fold trains on
  double seconds = 0;
  bool onFront = false;
  bool best = false;
};

/// Reads a whole table; a file that is not one (a wrong heading, a field
/// missing or unreadable, a value no dialog keeps, no row or more than
/// kMaxTuningRows) is refused naming `fileName` and the line, and `rows` is
/// left as it was.
Status ReadTuningRows(std::istream& in, const std::string& fileName, std::vector<TuningTableRow>& rows);
/// The same from a file; "Can not read the tuning table ..." when it can not be opened.
Status ReadTuningRowsFile(const std::string& path, std::vector<TuningTableRow>& rows);

/// The table a path names: RESULT.tune.csv itself, the report RESULT.tune.out
/// beside it, or the result base RESULT (with or without ".out").
std::string TuningTablePath(const std::string& path);

}  // namespace velk
