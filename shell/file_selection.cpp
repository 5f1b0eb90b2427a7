// The filter table and the reduction of a chosen path to a base path.
#include "shell/file_selection.h"

#include <array>

#include "store/file_names.h"

namespace velk {
namespace {

// Turns a filter id into dialog text and a dialog answer into the names the commands work with.
// Both public choosers go through Choose, which looks up the filter, runs the dialog and splits
// the path last, so the caller's strings stay untouched until a usable path exists. FilterText
// indexes both tables by position, so their entries must stay in id order.
constexpr std::array<std::string_view, 8> kFilters = {
    "Save Instances(*.SAV)|*.sav|",
    "Instances(*.NET)|*.net|",
    "Classification(*.CLS)|*.cls|",
    "Test(*.TES)|*.tes|",
    "Rules(*.RUL)|*.rul|",
    "Output(*.OUT)|*.out|",
    "Setup(*.STP)|*.stp|",
    "Batch Instance Files(*.BAT)|*.bat|",
};

// From kFilterInstancesOrNamed on.
constexpr std::array<std::string_view, 4> kNamedFilters = {
    "Instances(*.NET)|*.net|Data with names(*.CSV;*.ARFF)|*.csv;*.arff|",
    "Test(*.TES)|*.tes|Data with names(*.CSV;*.ARFF)|*.csv;*.arff|",
    "Classification(*.CLS)|*.cls|Data with names(*.CSV;*.ARFF)|*.csv;*.arff|",
    "Data with names(*.CSV;*.ARFF)|*.csv;*.arff|",
};

bool Choose(UserInterface& ui, FileKind kind, std::string& name, int id, std::string& lastDirectory,
            std::string* chosenPath) {
  const std::string_view filter = FilterText(id);
  if (filter.empty()) return false;
  const std::optional<std::string> path = ui.ChooseFile(kind, filter, lastDirectory);
  if (!path || path->empty()) return false;
  // Stored whole because the split below drops the extension, by which callers tell CSV and ARFF
  // files from native ones.
  if (chosenPath) *chosenPath = *path;
  ChosenPath chosen = SplitChosenPath(*path);
  name = std::move(chosen.base);
  lastDirectory = std::move(chosen.directory);
  return true;
}

}  // namespace

std::string_view FilterText(int id) {
  // Id 102 gives index 1, the *.TES pair. Id 105 fails this test and the 1 to 8 range below, so it
  // yields empty text, which Choose treats as a refusal.
  if (id >= kFilterInstancesOrNamed && id < kFilterInstancesOrNamed + static_cast<int>(kNamedFilters.size())) {
    return kNamedFilters[static_cast<std::size_t>(id - kFilterInstancesOrNamed)];
  }
  if (id < 1 || id > static_cast<int>(kFilters.size())) return {};
  return kFilters[static_cast<std::size_t>(id - 1)];
}

ChosenPath SplitChosenPath(std::string_view path) {
  return ChosenPath{DirectoryOf(path), WithoutExtension(path)};
}

bool ChooseFileToOpen(UserInterface& ui, std::string& name, int id, std::string& lastDirectory, std::string* path) {
  return Choose(ui, FileKind::Open, name, id, lastDirectory, path);
}

bool ChooseFileToSave(UserInterface& ui, std::string& name, int id, std::string& lastDirectory, std::string* path) {
  return Choose(ui, FileKind::Save, name, id, lastDirectory, path);
}

}  // namespace velk
