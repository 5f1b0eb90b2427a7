// Where the window suggests result files: a folder "results" beside the data
// set loaded (DIR/results/NAME), made only when the user accepts the place.
// The command line writes exactly where it is told and never comes here.
#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "store/workbench.h"

class QDialog;
class QFileDialog;

namespace velk {

/// The file the loaded table was read from, when it still exists: the CSV
/// or ARFF file of named data, else NAME.net; else `lastOpened` when it is
/// a data file; else empty.
QString LoadedDataFile(const Workbench& wb, const QString& lastOpened);

/// "DIR/results/NAME" for the data file DIR/NAME.EXT; empty for none.
QString ResultsBeside(const QString& dataFile);

/// DIR/results beside the data set loaded (LoadedDataFile); empty when
/// none is.
QString LoadedResultsFolder(const Workbench& wb);

/// The file a result save dialog suggests: "DIR/results/NAME" + `extension`,
/// DIR the folder of the data set loaded (`dataFile`, see LoadedDataFile)
/// and NAME that of the file the command opened first (`opened`: a test set,
/// a classification set, a batch list), else the data set's. Without a data
/// set DIR is the opened file's folder; a folder named "results" is kept as
/// it is. Empty when there is neither.
QString SuggestedResultFile(const QString& dataFile, const QString& opened, const QString& extension);

/// The extension of a result file a save dialog with `qtFilter` writes
/// (".out", ".rul"); empty for other files (models, setups, exports).
QString ResultFileExtension(const QString& qtFilter);

/// Makes the folder `resultPath` lies in when it is missing; empty on
/// success, else the message that says which folder and why.
QString PrepareResultsFolder(const QString& resultPath);

/// Makes `dialog` show `file`, a path whose folders may not be there yet:
/// it starts in the nearest folder that is and names the rest from there.
void SuggestFile(QFileDialog& dialog, const QString& file);

/// Runs the save dialog `dialog` through `run` until it is cancelled or a
/// place is accepted whose folder is there or made (PrepareResultsFolder);
/// a folder that can not be made is told through `tell` and the dialog
/// comes back showing the place chosen. The file accepted, or nothing.
std::optional<QString> RunResultSaveDialog(QFileDialog& dialog, const std::function<int(QDialog&)>& run,
                                           const std::function<void(const QString& problem)>& tell);

}  // namespace velk
