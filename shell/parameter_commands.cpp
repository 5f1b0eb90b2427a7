// The commands of the "Parameters" and "Help" menus: dialogs that set the
// learning parameters, the two switches, setup files and the information boxes.
#include <array>
#include <cstddef>

#include "learn/measure_table.h"
#include "learn/parallel.h"
#include "shell/command_numbers.h"
#include "shell/command_registry.h"
#include "shell/dialog_text.h"
#include "shell/evaluation_commands.h"
#include "shell/file_selection.h"
#include "shell/information_texts.h"
#include "shell/session.h"
#include "shell/setup_file.h"
#include "shell/system_memory.h"
#include "store/capacity.h"
#include "store/file_names.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Lets the user change the settings, keep them in setup files and look at limits and help. An
// editing command fills its dialog with the current values, runs it and writes the result into the
// workbench, where later training and tests find it. Values out of range are replaced or ignored
// without a message. Loading and saving a setup moves the settings and the ignored columns between
// the workbench and a .stp file. The tables at the end describe the same commands for the menu and
// the command line.
constexpr EditBox kLearningBoxes[] = {{1003, "Alpha"}, {1004, "Delta"}, {1005, "Epsilon"}};
constexpr EditDialog kLearningDialog{"SetLearnParamBox", "Learning Parameters", kLearningBoxes};
constexpr EditBox kBatchRunsBoxes[] = {{1003, "Number of Batch Runs"}};
constexpr EditDialog kBatchRunsDialog{"SetParamBox", "Batch Parameter", kBatchRunsBoxes};
constexpr EditBox kThreadsBoxes[] = {{1003, "Threads (0: every processor)"}};
constexpr EditDialog kThreadsDialog{"SetThreadsBox", "Threads", kThreadsBoxes};
// The last numbers, 0 and 1, are the values of LEARN_MODE and also the positions in kModeWords, so
// all three have to keep the same order.
constexpr ChoiceButton kLearnModeButtons[] = {{1001, "VELK-1", 0}, {1003, "VELK-2", 1}};
constexpr ChoiceDialog kLearnModeDialog{"LearnModeBox", "Select Learning Mode", "Mode", kLearnModeButtons};
// Built at compile time from kMeasureNames, so a measure added there gets its button without a
// change here. The number stored in the button is the one RunChoice casts back to the measure.
constexpr auto kMeasureButtons = [] {
  std::array<ChoiceButton, kMeasureNames.size()> buttons{};
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    buttons[k] = {kMeasureNames[k].dialogControl, kMeasureNames[k].dialogName, Number(kMeasureNames[k].number)};
  }
  return buttons;
}();
constexpr ChoiceDialog kDistanceMeasureDialog{"DMBox", "Select Distance Measure", "Measure", kMeasureButtons};

// Typed values are read leniently; each out-of-range entry falls back on
// its own, without a message.
void Learning(Session& s) {
  Settings& settings = s.wb.settings;
  // The order of the texts is that of kLearningBoxes, and the answers are read back by the same
  // positions.
  std::vector<std::string> texts = {RealToText(settings.ALPHA, 6), RealToText(settings.DELTA, 6),
                                    RealToText(settings.EPSILON, 6)};
  s.ui.RunEditDialog(kLearningDialog, texts);
  const std::string& alpha = texts[0];
  const std::string& delta = texts[1];
  const std::string& epsilon = texts[2];
  settings.EPSILON = ParseDialogReal(epsilon);
  // Written as a negated range test so that a NaN, for which every comparison is false, falls back
  // too. The fallback is a fixed value, not the one set before: 1.5 typed for EPSILON gives 0.001.
  if (!(settings.EPSILON >= 0 && settings.EPSILON <= 1)) settings.EPSILON = 0.001;
  settings.DELTA = ParseDialogReal(delta);
  // Only the lower end is tested, so -0.1 becomes 0.05 while 3 is kept.
  if (settings.DELTA < 0) settings.DELTA = 0.05;
  settings.ALPHA = ParseDialogReal(alpha);
  // Same form as for EPSILON, with 1.0 as the fallback: both 1.5 and -1 end up as 1.0, while 0 is
  // allowed.
  if (!(settings.ALPHA >= 0 && settings.ALPHA <= 1)) settings.ALPHA = 1.0;
}

void NumBatchRuns(Session& s) {
  std::vector<std::string> texts = {Format("%d", s.wb.settings.MAX_RUNS)};
  s.ui.RunEditDialog(kBatchRunsDialog, texts);
  const std::uint32_t value = ParseDialogInteger(texts[0]);
  // Compared while still unsigned, so a very large entry is caught before the cast to int. 9999 is
  // kept; 0 and 10000 both become 1, not the count set before.
  s.wb.settings.MAX_RUNS = (value == 0 || value > 9999) ? 1 : static_cast<int>(value);
}

// The threads that training, tests and classification use; 0, the start
// value, means every processor the process may use. A count above
// kMaxTrainingThreads keeps the one set before.
void Threads(Session& s) {
  std::vector<std::string> texts = {Format("%u", s.wb.training.threads)};
  s.ui.RunEditDialog(kThreadsDialog, texts);
  SetTrainingThreads(s.wb.training, ParseDialogInteger(texts[0]));
}

// A choice dialog sets the number of the choice; any number it is given
// stands as it is until a button is picked.
template <class Choice>
void RunChoice(Session& s, const ChoiceDialog& dialog, Choice& field) {
  // The dialog works on a plain int. When no button is picked, the number goes back into the field
  // unchanged, even if it belongs to none of the buttons.
  int number = Number(field);
  s.ui.RunChoiceDialog(dialog, number);
  field = static_cast<Choice>(number);
}

void ChooseLearnMode(Session& s) { RunChoice(s, kLearnModeDialog, s.wb.settings.LEARN_MODE); }
void ChooseDistanceMeasure(Session& s) { RunChoice(s, kDistanceMeasureDialog, s.wb.settings.DistanceMeasure); }

void ToggleDisplayInfo(Session& s) {
  // The setting takes the value SetMenuCheck returns, so the check mark and the setting change in
  // one step.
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
  // Settings and ignored columns are handed over as two targets, because the columns are kept with
  // the options for named data and not in Settings.
  const SetupLoad loaded = LoadSetup(path, s.wb.settings, s.wb.named.options.ignore);
  // The menu shows the state of the two switches, and a loaded file may have changed them. After a
  // failed load the marks are left alone.
  if (loaded) UpdateSettingMarks(s.ui, s.wb.settings);
  busy.End();
  // Tested ahead of the general failure because this outcome has its own message, which promises
  // that the settings are unchanged. Other failures go on to the next test.
  if (loaded.outcome == SetupLoad::Outcome::CannotRead) {
    return s.Fail("Can not read setup file " + BareName(path) + "; the settings stay as they were.");
  }
  if (!loaded) return s.Fail("Can not open setup file " + BareName(path) + ".");
  // A load can succeed and still have replaced some values. The warning then comes before the
  // report of success; empty text means there is nothing to warn about.
  if (const std::string replaced = ReplacedSetupValuesText(BareName(path), loaded); !replaced.empty()) {
    s.ui.ShowMessage(Message{replaced, "Warning", MessageIcon::Warning});
  }
  s.Report("Setup Loaded.");
}

void SaveSetupFile(Session& s) {
  if (!s.ChooseSave(s.wb.SetupName, kFilterSetup)) return s.Fail("Can not save setup file.", "Abort");
  const std::string path = WithExtension(s.wb.SetupName, ".stp");
  BusyScope busy(s);
  // The ignored columns are passed along for the same reason as in LoadSetupFile; without them a
  // saved setup would lose the list.
  const Status saved = SaveSetup(path, s.wb.settings, BareName(path), s.wb.named.options.ignore);
  busy.End();
  // The text of the failure comes from SaveSetup itself, unlike in LoadSetupFile, where it is put
  // together from the outcome.
  if (!saved) return s.Fail(saved.message().text);
  s.Report("Setup Saved.");
}

void Resources(Session& s) {
  const InstanceTable& t = s.wb.table;
  std::string text = Format("Max. Number Outputs:\t%d\n", static_cast<int>(kOutputCapacity));
  text += Format("Max. Number Inputs:\t%d\n", static_cast<int>(kInputCapacity));
  text += Format("Max. Number of Examples:\t%ld\n", static_cast<long>(kInstanceCapacity));
  // Both numbers are cast to a signed type before the subtraction, so a table beyond the capacity
  // would show a negative count and not wrap around to a huge one.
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
  // The measurement may give nothing, and then the box says so instead of showing a number.
  // Otherwise the source is named too, since the figure can come from the kernel or from a limit
  // of the process.
  if (const std::optional<AvailableMemory> memory = MeasureAvailableMemory()) {
    text = Format("Available Memory = %llu bytes\n", static_cast<unsigned long long>(memory->bytes));
    text += "Measured as " + memory->source + ".";
  } else {
    text = "Available Memory could not be measured.";
  }
  s.ui.ShowMessage(Message{std::move(text), "System Memory Resources", MessageIcon::Information});
}

void SearchHelp(Session& s) { s.ui.OpenHelp(); }
void QuestionsAndComments(Session& s) { s.ui.RunTextDialog(kContactDialog); }
void About(Session& s) { s.ui.RunTextDialog(kAboutDialog); }

// The order ALPHA, DELTA, EPSILON is that of kLearningBoxes and of the texts in Learning. The
// initial values come from a fresh Settings, not from the session, so they follow a change of the
// defaults there.
constexpr Argument kLearningArguments[] = {
    {.kind = Argument::Kind::Text, .name = "ALPHA", .range = &kAlphaRange,
     .meaning = "the scale factor of the neighbourhoods: it multiplies the VELK-1 radius and the VELK-2 feature gaps",
     .initial = [] { return ValueText(Settings{}.ALPHA); }},
    {.kind = Argument::Kind::Text, .name = "DELTA", .range = &kDeltaRange,
     .meaning = "the output tolerance: two outputs agree when they differ by less than DELTA",
     .initial = [] { return ValueText(Settings{}.DELTA); }},
    {.kind = Argument::Kind::Text, .name = "EPSILON", .range = &kEpsilonRange,
     .meaning = "the margin taken off the distance to the nearest instance with other outputs when a radius is formed",
     .initial = [] { return ValueText(Settings{}.EPSILON); }}};
constexpr Argument kRunsArguments[] = {{.kind = Argument::Kind::Text, .name = "N", .range = &kMaxRunsRange,
                                        .meaning = "the runs of a random test at every partition size",
                                        .initial = [] { return std::to_string(Settings{}.MAX_RUNS); }}};
// The seed's initial value comes from a fresh Workbench, because the seed is a member of the
// workbench and not of Settings.
constexpr Argument kSeedArguments[] = {{.kind = Argument::Kind::Text, .name = "N", .range = &kFoldSeedRange,
                                        .meaning = "the seed the cross-validation folds are drawn with",
                                        .initial = [] { return std::to_string(Workbench{}.FoldSeed); }}};
// The command's range and the limit that applies to the dialog are defined separately. This stops
// the build when one is changed without the other.
static_assert(kThreadsRange.high == kMaxTrainingThreads);
constexpr Argument kThreadsArguments[] = {{.kind = Argument::Kind::Text, .name = "N", .range = &kThreadsRange,
                                           .meaning = "the threads training, tests and experiments use",
                                           .initial = [] { return std::to_string(TrainingOptions{}.threads); }}};
constexpr std::string_view kModeWords[] = {"velk1", "velk2"};
constexpr Argument kModeArguments[] = {
    {.kind = Argument::Kind::Choice, .name = "MODE", .choices = kModeWords,
     .meaning = "velk1 gives every instance one radius, velk2 one radius per feature (a box)",
     .initial = [] { return std::string(kModeWords[static_cast<std::size_t>(Settings{}.LEARN_MODE)]); }}};
// The words are picked by the value of DistanceMeasure, so kMeasureCommandWords has to be in the
// order of that enum.
constexpr Argument kMeasureArguments[] = {
    {.kind = Argument::Kind::Choice, .name = "MEASURE", .choices = kMeasureCommandWords,
     .meaning = "the distance between two instances: the sum of the differences, the root of the sum of their "
                "squares, or the largest difference",
     .initial = [] { return std::string(kMeasureCommandWords[static_cast<std::size_t>(Settings{}.DistanceMeasure)]); }}};
constexpr Argument kSetupPath[] = {
    {.kind = Argument::Kind::File, .name = "PATH", .meaning = "the setup file", .extensions = "stp"}};

// The order of the rows is the order of the menu items, and the two "Setup" rows have to stay
// together to share one sub-popup. The extra true in a menu place makes an item checkable, as for
// the two switches. Rows with an empty command text, such as the help search, have no words of
// their own for the command line.
constexpr Command kRows[] = {
    {kLearningCommand, {"Parameters", "", "Learning"}, "learning", kLearningArguments,
     "set the learning parameters", nullptr, Learning, &kLearningDialog},
    {kBatchRunsCommand, {"Parameters", "", "Num. Batch Runs"}, "runs", kRunsArguments,
     "set the number of random test runs", nullptr, NumBatchRuns, &kBatchRunsDialog},
    {kFoldSeedCommand, {"Parameters", "", "Fold Seed"}, "seed", kSeedArguments,
     "set the seed of the cross-validation folds", nullptr, FoldSeed, &kFoldSeedDialog},
    {kLearnModeCommand, {"Parameters", "", "Learn Mode"}, "mode", kModeArguments, "choose the learning mode",
     nullptr, ChooseLearnMode, &kLearnModeDialog},
    {kDistanceMeasureCommand, {"Parameters", "", "Distance Measure"}, "measure", kMeasureArguments,
     "choose the distance measure", nullptr, ChooseDistanceMeasure, &kDistanceMeasureDialog},
    {kDisplayInfoCommand, {"Parameters", "", "Display Info", true}, "displayinfo", {},
     "toggle the detailed progress display", nullptr, ToggleDisplayInfo, {}},
    {kShowFilesCommand, {"Parameters", "", "Show Files", true}, "showfiles", {},
     "toggle opening result files in the viewer", nullptr, ToggleShowFiles, {}},
    {kLoadSetupCommand, {"Parameters", "Setup", "Load"}, "setup load", kSetupPath, "load the settings (.stp)",
     nullptr, LoadSetupFile, {}},
    {kSaveSetupCommand, {"Parameters", "Setup", "Save"}, "setup save", kSetupPath, "save the settings (.stp)",
     nullptr, SaveSetupFile, {}},
    {kResourcesCommand, {"Parameters", "", "Resources"}, "resources", {}, "show the capacities left", nullptr,
     Resources, {}},
    {kThreadsCommand, {"Parameters", "", "Threads"}, "threads", kThreadsArguments,
     "set the number of threads (0: every processor)", nullptr, Threads, &kThreadsDialog},
    {kSearchHelpCommand, {"Help", "", "Search for ..."}, "", {}, "open the help page", nullptr, SearchHelp, {}},
    {kMemoryResourcesCommand, {"Help", "", "Memory Resources"}, "memory", {}, "show the memory available",
     nullptr, MemoryResources, {}},
    {kQuestionsCommand, {"Help", "", "Questions and Comments ..."}, "", {}, "show where to ask", nullptr,
     QuestionsAndComments, &kContactDialog},
    {kAboutCommand, {"Help", "", "About VELK ..."}, "about", {}, "show the program's name and version", nullptr,
     About, &kAboutDialog},
};

}  // namespace

// Rows of two menus go out in one span; PopupEntries in shell/menu.cpp sorts them by the popup
// each row names.
std::span<const Command> ParameterAndHelpCommands() { return kRows; }

}  // namespace velk
