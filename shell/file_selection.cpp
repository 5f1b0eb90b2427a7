// The filter table and the reduction of a chosen path to a base path.
#include "shell/file_selection.h"

#include <array>

#include "store/file_names.h"

namespace velk {
namespace {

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

bool Choose(UserInterface& ui, FileKind kind, std::string& name, int id, std::string& lastDirectory) {
  const std::string_view filter = FilterText(id);
  if (filter.empty()) return false;
  const std::optional<std::string> path = ui.ChooseFile(kind, filter, lastDirectory);
  if (!path || path->empty()) return false;
  ChosenPath chosen = SplitChosenPath(*path);
  name = std::move(chosen.base);
  lastDirectory = std::move(chosen.directory);
  return true;
}

}  // namespace

std::string_view FilterText(int id) {
  if (id < 1 || id > static_cast<int>(kFilters.size())) return {};
  return kFilters[static_cast<std::size_t>(id - 1)];
}

ChosenPath SplitChosenPath(std::string_view path) {
  return ChosenPath{DirectoryOf(path), WithoutExtension(path)};
}

bool ChooseFileToOpen(UserInterface& ui, std::string& name, int id, std::string& lastDirectory) {
  return Choose(ui, FileKind::Open, name, id, lastDirectory);
}

bool ChooseFileToSave(UserInterface& ui, std::string& name, int id, std::string& lastDirectory) {
  return Choose(ui, FileKind::Save, name, id, lastDirectory);
}

}  // namespace velk
