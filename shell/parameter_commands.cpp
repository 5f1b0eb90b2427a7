// The commands of the "Parameters" and "Help" menus: dialogs that set the
// learning parameters, the two switches, setup files and the information boxes.
#include "shell/dialog_text.h"
#include "shell/file_selection.h"
#include "shell/session.h"
#include "shell/setup_file.h"
#include "shell/system_memory.h"
#include "store/capacity.h"
#include "store/file_names.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Typed values are read leniently; each out-of-range entry falls back on
// its own, without a message.
void Learning(Session& s) {
  Settings& settings = s.wb.settings;
  std::string alpha = RealToText(settings.ALPHA, 6);
  std::string delta = RealToText(settings.DELTA, 6);
  std::string epsilon = RealToText(settings.EPSILON, 6);
  s.ui.RunLearningParametersDialog(alpha, delta, epsilon);
  settings.EPSILON = ParseDialogReal(epsilon);
  if (!(settings.EPSILON >= 0 && settings.EPSILON <= 1)) settings.EPSILON = 0.001;
  settings.DELTA = ParseDialogReal(delta);
  if (settings.DELTA < 0) settings.DELTA = 0.05;
  settings.ALPHA = ParseDialogReal(alpha);
  if (!(settings.ALPHA >= 0 && settings.ALPHA <= 1)) settings.ALPHA = 1.0;
}

void NumBatchRuns(Session& s) {
  std::string maxRuns = Format("%d", s.wb.settings.MAX_RUNS);
  s.ui.RunBatchParameterDialog(maxRuns);
  const std::uint32_t value = ParseDialogInteger(maxRuns);
  s.wb.settings.MAX_RUNS = (value == 0 || value > 9999) ? 1 : static_cast<int>(value);
}

void LearnMode(Session& s) { s.ui.RunLearnModeDialog(s.wb.settings.LEARN_MODE); }
void DistanceMeasure(Session& s) { s.ui.RunDistanceMeasureDialog(s.wb.settings.DistanceMeasure); }

void ToggleDisplayInfo(Session& s) {
  s.wb.settings.DisplayInfo = SetMenuCheck(s.ui, MenuCheck::DisplayInfo, s.wb.settings.DisplayInfo);
}

void ToggleShowFiles(Session& s) {
  s.wb.settings.ShowFiles = SetMenuCheck(s.ui, MenuCheck::ShowFiles, s.wb.settings.ShowFiles);
}

// A setup file chosen through the menu: the file is exactly the one chosen,
// and success is reported only when it could be read or written.
void LoadSetupFile(Session& s) {
  if (!s.ChooseOpen(s.wb.SetupName, kFilterSetup)) return s.Fail("Can not load setup file.", "Abort");
  const std::string path = WithExtension(s.wb.SetupName, ".stp");
  BusyScope busy(s);
  const SetupLoad loaded = LoadSetup(path, s.wb.settings);
  if (loaded) UpdateSettingMarks(s.ui, s.wb.settings);
  busy.End();
  if (loaded.outcome == SetupLoad::Outcome::CannotRead) {
    return s.Fail("Can not read setup file " + BareName(path) + "; the settings stay as they were.");
  }
  if (!loaded) return s.Fail("Can not open setup file " + BareName(path) + ".");
  if (const std::string replaced = ReplacedSetupValuesText(BareName(path), loaded); !replaced.empty()) {
    s.ui.ShowMessage(Message{replaced, "Warning", MessageIcon::Warning});
  }
  s.Report("Setup Loaded.");
}

void SaveSetupFile(Session& s) {
  if (!s.ChooseSave(s.wb.SetupName, kFilterSetup)) return s.Fail("Can not save setup file.", "Abort");
  const std::string path = WithExtension(s.wb.SetupName, ".stp");
  BusyScope busy(s);
  const Status saved = SaveSetup(path, s.wb.settings);
  busy.End();
  if (!saved) return s.Fail(saved.message().text);
  s.Report("Setup Saved.");
}

void Resources(Session& s) {
  const InstanceTable& t = s.wb.table;
  std::string text = Format("Max. Number Outputs:\t%d\n", static_cast<int>(kOutputCapacity));
  text += Format("Max. Number Inputs:\t%d\n", static_cast<int>(kInputCapacity));
  text += Format("Max. Number of Examples:\t%ld\n", static_cast<long>(kInstanceCapacity));
  text += Format("Avail. Number Outputs:\t%d\n", static_cast<int>(kOutputCapacity) - static_cast<int>(t.NumOutputs));
  text += Format("Avail. Number Inputs:\t%d\n", static_cast<int>(kInputCapacity) - static_cast<int>(t.NumInputs));
  text += Format("Avail. Number of Examples:\t%ld\n",
                 static_cast<long>(kInstanceCapacity) - static_cast<long>(t.NumInstances));
  s.ui.ShowMessage(Message{std::move(text), "VELK Resources", MessageIcon::Warning});
}

// The memory this process can still use: the kernel's estimate of available
// memory, or the process's address-space limit when that is smaller.
void MemoryResources(Session& s) {
  std::string text;
  if (const std::optional<AvailableMemory> memory = MeasureAvailableMemory()) {
    text = Format("Available Memory = %llu bytes\n", static_cast<unsigned long long>(memory->bytes));
    text += "Measured as " + memory->source + ".";
  } else {
    text = "Available Memory could not be measured.";
  }
  s.ui.ShowMessage(Message{std::move(text), "System Memory Resources", MessageIcon::Information});
}

void SearchHelp(Session& s) { s.ui.OpenHelp(); }
void QuestionsAndComments(Session& s) { s.ui.RunContactDialog(); }
void About(Session& s) { s.ui.RunAboutDialog(); }

}  // namespace

const std::vector<CommandRow>& ParameterAndHelpCommands() {
  static const std::vector<CommandRow> rows = {
      {40010, nullptr, Learning},          {40014, nullptr, NumBatchRuns},
      {40009, nullptr, LearnMode},         {40019, nullptr, DistanceMeasure},
      {40020, nullptr, ToggleDisplayInfo}, {40025, nullptr, ToggleShowFiles},
      {40022, nullptr, LoadSetupFile},     {40023, nullptr, SaveSetupFile},
      {40017, nullptr, Resources},         {40016, nullptr, MemoryResources},
      {40015, nullptr, SearchHelp},        {40018, nullptr, QuestionsAndComments},
      {40001, nullptr, About},
  };
  return rows;
}

}  // namespace velk
