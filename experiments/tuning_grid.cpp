// The default grid and its combinations.
#include "experiments/tuning_grid.h"

#include "learn/measure_table.h"

namespace velk {

// Builds the lists of values a tuning tries, expands them into single settings and lays one such
// setting over a full Settings. The mode, measure and ALPHA lists are fixed here, while DELTA,
// EPSILON and the fallback come from the caller's settings. The loop nesting in GridSettings sets
// the grid order, with the fallback changing fastest, and that order decides ties between equally
// good settings.
TuningGrid DefaultTuningGrid(const Settings& settings) {
  TuningGrid grid;
  grid.modes = {LearnMode::Velk1, LearnMode::Velk2};
  for (const NamedMeasure& m : kMeasureNames) grid.measures.push_back(m.number);
  grid.alphas = {0.25, 0.5, 0.75, 1.0};
  grid.deltas = {settings.DELTA};
  grid.epsilons = {settings.EPSILON};
  grid.fallbacks = {settings.FallbackVotes};
  return grid;
}

TuningGrid BalancedTuningGrid(const Settings& settings) {
  TuningGrid grid = DefaultTuningGrid(settings);
  if (settings.FallbackVotes != kBalancedGridVotes) grid.fallbacks.push_back(kBalancedGridVotes);
  return grid;
}

std::vector<TuningSetting> GridSettings(const TuningGrid& grid) {
  std::vector<TuningSetting> settings;
  for (const LearnMode mode : grid.modes) {
    for (std::size_t m = 0; m < grid.measures.size(); ++m) {
      // With two measures, four ALPHAs and one value of the rest, VELK-1 yields 8 settings and
      // VELK-2 yields 4.
      if (mode == LearnMode::Velk2 && m > 0) break;
      for (const double alpha : grid.alphas) {
        for (const double delta : grid.deltas) {
          for (const double epsilon : grid.epsilons) {
            for (const std::uint32_t votes : grid.fallbacks) {
              settings.push_back(TuningSetting{mode, grid.measures[m], alpha, delta, epsilon, votes});
            }
          }
        }
      }
    }
  }
  return settings;
}

Settings WithSetting(Settings settings, const TuningSetting& setting) {
  settings.LEARN_MODE = setting.mode;
  settings.DistanceMeasure = setting.measure;
  settings.ALPHA = setting.alpha;
  settings.DELTA = setting.delta;
  settings.EPSILON = setting.epsilon;
  settings.FallbackVotes = setting.votes;
  return settings;
}

}  // namespace velk
