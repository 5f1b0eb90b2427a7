// Start-up and the command dispatch: history items first, then the row of
// the command registry; the row's precondition, then its handler.
#include "shell/application.h"

#include <cstdlib>
#include <new>

#include "learn/examples_ahead.h"
#include "shell/command_registry.h"
#include "shell/result_history.h"
#include "shell/session.h"
#include "shell/setup_file.h"
#include "store/text_format.h"

namespace velk {

// Runs the program's commands by number over one session that lives as long as the Application
// object. Start must come first: it puts the default settings in place, lets the setup file
// override them and warns about what could not be taken from it. DispatchCommand then tries a
// number as a history item, and after that as a registry row whose precondition may refuse it.
// Handlers work on the shared session, and the accessors read their results from there.
struct Application::State {
  explicit State(UserInterface& ui) : session(ui), pieces(session.wb.training) {}
  Session session;
  // Must stay declared after session: members are built in declaration order, and this one takes a
  // reference into session.wb.
  PooledPieces pieces;
};

namespace {

// Items 8101.. and 9101.. show a listed record again; numbers beyond the
// listed ones are not history items.
bool ShowHistoryItem(Session& s, int number) {
  const long accuracy = static_cast<long>(number) - kFirstAccuracyItem;
  // With three records, indexes 0 to 2 pass. A number below the first item gives a negative index,
  // which must be refused before the cast to size_t would make it huge.
  if (accuracy >= 0 && accuracy < static_cast<long>(s.history.AccuracyRecordCount)) {
    const AccuracyRecord& record = s.history.accuracy[static_cast<std::size_t>(accuracy)];
    s.ShowResult(AccuracyRecordMessage(record), TestResultOf(record));
    return true;
  }
  const long training = static_cast<long>(number) - kFirstTrainingItem;
  if (training >= 0 && training < static_cast<long>(s.history.TrainingRecordCount)) {
    const TrainingRecord& record = s.history.training[static_cast<std::size_t>(training)];
    s.ShowResult(TrainingRecordMessage(record), TrainingResultOf(record));
    return true;
  }
  return false;
}

void SetDefaultSettings(Session& s) {
  Settings& settings = s.wb.settings;
  settings.EPSILON = 0.001;
  settings.DELTA = 0.05;
  settings.ALPHA = 1.0;
  settings.LEARN_MODE = LearnMode::Velk1;
  settings.DistanceMeasure = Metric::CityBlock;
  settings.DisplayInfo = 0;
  settings.ShowFiles = 1;
  settings.MAX_RUNS = 1;
  settings.PartitionStart = 10;
  settings.PartitionEnd = 90;
  settings.PartitionStep = 10;
  settings.RulesImported = 0;
  // Zero counts are enough to retire the history items, since ShowHistoryItem checks an index
  // against the count before it touches a record.
  s.history.TrainingRecordCount = 0;
  s.history.AccuracyRecordCount = 0;
  UpdateSettingMarks(s.ui, settings);
}

// A start-up setup file that is there but cannot be read whole is named in
// a warning, and remembered so that "Exit" does not replace it unasked.
void ReportStartupSetup(Session& s, const SetupLoad& load) {
  const char* path = s.startupSetupPath.c_str();
  std::string unread;
  switch (load.outcome) {
    case SetupLoad::Outcome::Missing: return;
    case SetupLoad::Outcome::CannotOpen:
      unread = Format("The setup file \"%s\" can not be opened; the settings keep their defaults.", path);
      break;
    case SetupLoad::Outcome::CannotRead:
      unread = Format("The setup file \"%s\" can not be read; the settings keep their defaults.", path);
      break;
    case SetupLoad::Outcome::Loaded:
      if (!load.whole()) {
        unread = Format("The setup file \"%s\" gave only %d of its 8 settings; the others keep their defaults.",
                        path, load.entriesRead);
      }
      break;
  }
  if (!unread.empty()) {
    s.startupSetupUnread = true;
    // Taken after the load, so the copy holds the defaults together with any entries that were
    // read.
    s.startupSettings = s.wb.settings;
    s.ui.ShowMessage(Message{unread, "Warning", MessageIcon::Warning});
  }
  // Independent of the warning above, so one file can bring up both messages; a missing file has
  // already returned.
  if (const std::string replaced = ReplacedSetupValuesText(s.startupSetupPath, load); !replaced.empty()) {
    s.ui.ShowMessage(Message{replaced, "Warning", MessageIcon::Warning});
  }
}

}  // namespace

Application::Application(UserInterface& ui) : state_(std::make_unique<State>(ui)) {
  state_->session.startupSetupPath = StartupSetupPath();
  // The workbench keeps pointers into the State, which stays at one heap address for the life of
  // the Application.
  state_->session.wb.SetNoticeSink(&state_->session);
  state_->session.wb.pieceRunner = &state_->pieces;
}

Application::~Application() = default;

void Application::Start() {
  Session& s = state_->session;
  s.wb.SetDisplay(&s.ui.display());
  // Must precede LoadSetup, because entries the file does not supply keep whatever is in the
  // settings at that moment.
  SetDefaultSettings(s);
  const SetupLoad load = LoadSetup(s.startupSetupPath, s.wb.settings, s.wb.named.options.ignore);
  if (load) UpdateSettingMarks(s.ui, s.wb.settings);
  ReportStartupSetup(s, load);
}

void Application::DispatchCommand(int number) {
  Session& s = state_->session;
  // Cleared before the lookup, so a number that matches nothing does not leave the previous
  // command's failure standing.
  s.failed = false;
  s.wb.SetDisplay(&s.ui.display());
  s.wb.workProgress = s.ui.workProgress();
  if (ShowHistoryItem(s, number)) return;
  const Command* row = FindCommand(number);
  if (!row) return;
  if (row->precondition) {
    // A null result lets the command run; a text is the reason for refusal, and the handler is
    // then not called.
    if (const char* failure = row->precondition(s)) return s.Fail(failure);
  }
  try {
    row->handler(s);
  } catch (const std::bad_alloc&) {
    // An operation that ran out of memory outside its own checks: the
    // command ends, the session goes on.
    s.Fail("Out of Memory.", "Error");
  }
}

bool Application::lastCommandFailed() const { return state_->session.failed; }

Workbench& Application::workbench() { return state_->session.wb; }

const ResultFigures& Application::lastFigures() const { return state_->session.figures; }

const ResultFigures* Application::shownFigures() const { return state_->session.shownFigures; }

const ResultHistory& Application::resultHistory() const { return state_->session.history; }

void Application::SetClock(Clock& clock) { state_->session.clock = &clock; }

// Affects the load only when called before Start, which reads the path once.
void Application::SetStartupSetupPath(std::string path) { state_->session.startupSetupPath = std::move(path); }

std::string Application::StartupSetupPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // Only an absolute path counts: a relative value such as "conf" is passed over and HOME decides.
  if (config && *config == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    // HOME "/srv/u" gives "/srv/u/.config"; unset or empty, it gives "./.config", relative to the
    // working directory.
    folder = std::string(home && *home ? home : ".") + "/.config";
  }
  return folder + "/velkarion/velk.stp";
}

}  // namespace velk
