// Every setting's cross-validation on shared folds, in memory: a fold's
// training and test run exactly as a cross-validation runs them, with the
// log and the report kept in strings that are thrown away. VELK-1 settings
// that differ only in ALPHA, EPSILON or the fallback share each fold's
// nearest conflicting distances, computed once before the settings run, and
// settings that differ in the fallback alone share each fold's training.
#include "experiments/tuning.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <sstream>

#include "experiments/accuracy_spread.h"
#include "experiments/fold_parts.h"
#include "experiments/shared_radii.h"
#include "learn/accuracy_check.h"
#include "learn/parallel.h"
#include "learn/parallel_jobs.h"
#include "learn/training.h"
#include "store/text_format.h"
#include "store/workbench.h"

namespace velk {
namespace {

struct FoldOutcome {
  std::uint32_t tested = 0;
  std::uint32_t errors = 0;
  double accuracy = 0.0;
  std::uint32_t kept = 0;
  double seconds = 0.0;
};

double SecondsSince(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The settings whose nearest conflicting distances are one computation per
// fold: VELK-1 with the same measure and DELTA, when more than one setting
// needs them.
struct SharedDistances {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> groupOf;  ///< per setting: its group, or kNone
  std::vector<std::size_t> first;    ///< per group: its first setting
  std::vector<double> members;       ///< per group: how many settings share it
};

SharedDistances GroupSettings(const CrossValidationPlan& plan, const std::vector<TuningSetting>& grid) {
  constexpr std::size_t kNone = SharedDistances::kNone;
  // First every sharing setting to the first one with its measure and DELTA.
  std::vector<std::size_t> head(grid.size(), kNone);
  std::vector<std::size_t> count(grid.size(), 0);
  for (std::size_t i = 0; i < grid.size(); ++i) {
    if (!SharesRadii(WithSetting(plan.settings, grid[i]), plan.examples)) continue;
    head[i] = i;
    for (std::size_t h = 0; h < i && head[i] == i; ++h) {
      if (head[h] == h && grid[h].measure == grid[i].measure && grid[h].delta == grid[i].delta) head[i] = h;
    }
    ++count[head[i]];
  }
  SharedDistances shared;
  shared.groupOf.assign(grid.size(), kNone);
  for (std::size_t i = 0; i < grid.size(); ++i) {
    if (head[i] == kNone || count[head[i]] < 2) continue;
    if (head[i] == i) {
      shared.first.push_back(i);
      shared.members.push_back(static_cast<double>(count[i]));
    }
    // A head comes before its members, so its group is already numbered.
    shared.groupOf[i] = head[i] == i ? shared.first.size() - 1 : shared.groupOf[head[i]];
  }
  return shared;
}

// A fold's training part as the setting trains it, with the threads given.
Status FillFoldWorkbench(const CrossValidationPlan& plan, const TuningSetting& setting, std::uint32_t fold,
                         unsigned threads, Workbench& wb) {
  wb.settings = WithSetting(plan.settings, setting);
  wb.training.threads = threads;
  FillTrainingPart(plan.examples, plan.assignment, fold, wb.table);
  return NeedsLoadedInstances(wb);
}

Status ComputeFoldDistances(const CrossValidationPlan& plan, const TuningSetting& setting, std::uint32_t fold,
                            unsigned threads, std::vector<double>& distances, double& seconds) {
  const auto started = std::chrono::steady_clock::now();
  Workbench wb;
  if (Status s = FillFoldWorkbench(plan, setting, fold, threads, wb); !s) return s;
  distances = NearestConflictDistances(wb);
  seconds = SecondsSince(started);
  return Status::Ok();
}

// Settings that differ in the fallback alone train the same model: each
// fold is trained once for them all and tested once per fallback.
std::vector<std::vector<std::size_t>> TrainingTwins(const std::vector<TuningSetting>& grid) {
  std::vector<std::vector<std::size_t>> twins;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const TuningSetting& g = grid[i];
    const auto same = std::find_if(twins.begin(), twins.end(), [&](const std::vector<std::size_t>& t) {
      const TuningSetting& h = grid[t.front()];
      return h.mode == g.mode && h.measure == g.measure && h.alpha == g.alpha && h.delta == g.delta &&
             h.epsilon == g.epsilon;
    });
    if (same == twins.end()) {
      twins.push_back({i});
    } else {
      same->push_back(i);
    }
  }
  return twins;
}

// One training of the fold for the settings `twins`, then a test per
// setting, its outcome at outcomes[setting * folds + fold - 1]; the
// training's seconds are split evenly among them. `distances`, when not
// null, are the fold's nearest conflicting distances under their measure
// and DELTA.
Status RunTwinsOnFold(const CrossValidationPlan& plan, const std::vector<TuningSetting>& grid,
                      const std::vector<std::size_t>& twins, std::uint32_t fold, const std::string& testText,
                      const std::vector<double>* distances, unsigned threads, std::vector<FoldOutcome>& outcomes) {
  const auto started = std::chrono::steady_clock::now();
  Workbench wb;
  if (Status s = FillFoldWorkbench(plan, grid[twins.front()], fold, threads, wb); !s) return s;
  std::ostringstream log;
  if (Status s = distances != nullptr ? TrainFromDistances(wb, *distances, log, "tuning log")
                                      : RunTraining(wb, log, "tuning log");
      !s) {
    return s;
  }
  const std::uint32_t kept = CountActive(wb.table);
  const double trainingShare = SecondsSince(started) / static_cast<double>(twins.size());
  const std::string testName = Format("fold %u", fold);
  for (const std::size_t setting : twins) {
    const auto testing = std::chrono::steady_clock::now();
    wb.settings.FallbackVotes = grid[setting].votes;
    std::istringstream tests(testText);
    std::ostringstream report;
    TestFigures test;
    if (Status s = RunAccuracyTest(wb, tests, testName, report, "tuning report", test); !s) return s;
    FoldOutcome& outcome = outcomes[setting * plan.assignment.folds + fold - 1];
    outcome.kept = kept;
    outcome.tested = test.NumTested;
    outcome.errors = test.NumErrors;
    outcome.accuracy = test.TestAccuracy;
    outcome.seconds = trainingShare + SecondsSince(testing);
  }
  return Status::Ok();
}

TunedSetting Summarise(const TuningSetting& setting, const FoldOutcome* folds, std::uint32_t count) {
  TunedSetting tuned;
  tuned.setting = setting;
  std::vector<double> accuracies;
  double kept = 0.0;
  for (std::uint32_t f = 0; f < count; ++f) {
    tuned.tested += folds[f].tested;
    tuned.errors += folds[f].errors;
    tuned.seconds += folds[f].seconds;
    kept += folds[f].kept;
    accuracies.push_back(folds[f].accuracy);
  }
  // The pooled accuracy and the spread as a cross-validation's report gives them.
  tuned.accuracy =
      tuned.tested == 0 ? 0.0 : (1.0 - static_cast<double>(tuned.errors) / tuned.tested) * 100.0;
  tuned.sd = SpreadOf(accuracies).sd;
  tuned.meanKept = count == 0 ? 0.0 : kept / count;
  return tuned;
}

// a before b: more accurate, then fewer kept rows.
bool MoreAccurate(const TunedSetting& a, const TunedSetting& b) {
  if (a.accuracy != b.accuracy) return a.accuracy > b.accuracy;
  return a.meanKept < b.meanKept;
}

}  // namespace

std::size_t BestSetting(const std::vector<TunedSetting>& settings, TuningObjective objective) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < settings.size(); ++i) {
    if (MoreAccurate(settings[i], settings[best])) best = i;
  }
  if (objective == TuningObjective::Accuracy) return best;
  const TunedSetting& top = settings[best];
  const double given = objective == TuningObjective::Compact ? top.sd : std::min(top.sd, 100.0 - top.accuracy);
  const double floor = top.accuracy - given;
  std::size_t compact = best;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (settings[i].accuracy < floor) continue;
    const TunedSetting& c = settings[compact];
    if (settings[i].meanKept < c.meanKept ||
        (settings[i].meanKept == c.meanKept && settings[i].accuracy > c.accuracy)) {
      compact = i;
    }
  }
  return compact;
}

std::vector<std::size_t> AccuracyKeptFront(const std::vector<TunedSetting>& settings) {
  std::vector<std::size_t> front;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const TunedSetting& s = settings[i];
    const bool dominated = std::any_of(settings.begin(), settings.end(), [&](const TunedSetting& o) {
      return o.accuracy >= s.accuracy && o.meanKept <= s.meanKept &&
             (o.accuracy > s.accuracy || o.meanKept < s.meanKept);
    });
    // Of settings equal in both figures, the first in grid order stands for them.
    const bool repeated = std::any_of(front.begin(), front.end(), [&](std::size_t f) {
      return settings[f].accuracy == s.accuracy && settings[f].meanKept == s.meanKept;
    });
    if (!dominated && !repeated) front.push_back(i);
  }
  std::stable_sort(front.begin(), front.end(), [&](std::size_t a, std::size_t b) {
    if (settings[a].meanKept != settings[b].meanKept) return settings[a].meanKept < settings[b].meanKept;
    return settings[a].accuracy > settings[b].accuracy;
  });
  return front;
}

Status TuneOnPlan(const CrossValidationPlan& plan, const std::vector<TuningSetting>& grid, unsigned threads,
                  const std::atomic<bool>* stop, TuningObjective objective, TuningFigures& figures) {
  figures = TuningFigures{};
  if (grid.empty()) return Status::Fail("Can not tune: the grid holds no setting.");
  const std::uint32_t folds = plan.assignment.folds;
  std::vector<std::string> testTexts;
  std::vector<FoldOutcome> outcomes;
  std::vector<Status> statuses;
  try {
    for (std::uint32_t f = 1; f <= folds; ++f) testTexts.push_back(FoldTestText(plan.examples, plan.assignment, f));
    outcomes.resize(grid.size() * folds);
    statuses.resize(outcomes.size(), Status::Ok());
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Not enough memory to tune the settings.");
  }
  const auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
  const SharedDistances shared = GroupSettings(plan, grid);
  // First the shared distances, a job per group and fold; their time is
  // split evenly among the settings of the group.
  std::vector<std::vector<double>> distances;
  std::vector<double> distanceSeconds;
  std::vector<Status> distanceStatuses;
  try {
    distances.resize(shared.first.size() * folds);
    distanceSeconds.resize(distances.size(), 0.0);
    distanceStatuses.resize(distances.size(), Status::Ok());
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory("Not enough memory to tune the settings.");
  }
  ParallelJobs(
      distances.size(), threads, {},
      [&](std::size_t job) {
        if (stopped()) return;
        const std::size_t group = job / folds;
        const auto fold = static_cast<std::uint32_t>(job % folds + 1);
        try {
          distanceStatuses[job] = ComputeFoldDistances(plan, grid[shared.first[group]], fold, threads,
                                                        distances[job], distanceSeconds[job]);
        } catch (const std::bad_alloc&) {
          distanceStatuses[job] = Status::OutOfMemory(Format("Not enough memory to tune on fold %u.", fold));
        }
      },
      [](std::size_t) {});
  if (stopped()) return Status::Stopped();
  for (const Status& s : distanceStatuses) {
    if (!s) return s;
  }
  const std::vector<std::vector<std::size_t>> twins = TrainingTwins(grid);
  ParallelJobs(
      twins.size() * folds, threads, {},
      [&](std::size_t job) {
        if (stopped()) return;
        const std::vector<std::size_t>& members = twins[job / folds];
        const auto fold = static_cast<std::uint32_t>(job % folds + 1);
        const std::size_t group = shared.groupOf[members.front()];
        const std::size_t at = group == SharedDistances::kNone ? 0 : group * folds + fold - 1;
        const std::vector<double>* given = group == SharedDistances::kNone ? nullptr : &distances[at];
        try {
          statuses[job] = RunTwinsOnFold(plan, grid, members, fold, testTexts[fold - 1], given, threads, outcomes);
          if (given != nullptr) {
            for (const std::size_t m : members) {
              outcomes[m * folds + fold - 1].seconds += distanceSeconds[at] / shared.members[group];
            }
          }
        } catch (const std::bad_alloc&) {
          statuses[job] = Status::OutOfMemory(Format("Not enough memory to tune on fold %u.", fold));
        }
      },
      [](std::size_t) {});
  if (stopped()) return Status::Stopped();
  for (const Status& s : statuses) {
    if (!s) return s;
  }
  for (std::size_t i = 0; i < grid.size(); ++i) {
    figures.settings.push_back(Summarise(grid[i], &outcomes[i * folds], folds));
  }
  figures.objective = objective;
  figures.best = BestSetting(figures.settings, objective);
  figures.front = AccuracyKeptFront(figures.settings);
  figures.trainingRows = plan.examples.NumInstances;
  figures.folds = folds;
  return Status::Ok();
}

}  // namespace velk
