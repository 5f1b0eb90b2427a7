// Choosing files: one filter from the program's filter table, the dialog
// starting in the last directory, and the chosen path reduced to a base path
// (its folder kept, only the last extension of the file name dropped).
#pragma once

#include <string>
#include <string_view>

#include "shell/user_interface.h"

namespace velk {

/// The filter texts by FilterId 1..8 ("Save Instances(*.SAV)|*.sav|", ...).
enum FilterId : int {
  kFilterSave = 1,
  kFilterInstances = 2,
  kFilterClassification = 3,
  kFilterTest = 4,
  kFilterRules = 5,
  kFilterOutput = 6,
  kFilterSetup = 7,
  kFilterBatch = 8,
  // The files that may also be CSV or ARFF: the program's own kind first.
  kFilterInstancesOrNamed = 101,
  kFilterTestOrNamed = 102,
  kFilterClassificationOrNamed = 103,
  kFilterNamed = 104,  ///< CSV or ARFF only
};

/// The text of filter `id`, or empty when there is none. Ids 101 to 103 add
/// "Data with names(*.CSV;*.ARFF)|*.csv;*.arff|" to the filters of ids 2, 4
/// and 3; 104 is that filter alone.
std::string_view FilterText(int id);

/// A chosen path taken apart: the folder with its trailing '/', and the base
/// path (that folder followed by the file name without its last extension).
struct ChosenPath {
  std::string directory;
  std::string base;
};

/// "data/MY.DATA/iris.data.net" gives directory "data/MY.DATA/" and base
/// "data/MY.DATA/iris.data". A leading '.' of the file name is no extension.
ChosenPath SplitChosenPath(std::string_view path);

/// Runs the open or save dialog with filter `id`, starting in
/// `lastDirectory`. On a choice sets `name` to the base path and
/// `lastDirectory` to its folder and returns true; on cancel (or a missing
/// filter) changes nothing and returns false. `path`, when given, gets the
/// path as chosen, extension included.
bool ChooseFileToOpen(UserInterface& ui, std::string& name, int id, std::string& lastDirectory,
                      std::string* path = nullptr);
bool ChooseFileToSave(UserInterface& ui, std::string& name, int id, std::string& lastDirectory,
                      std::string* path = nullptr);

}  // namespace velk
