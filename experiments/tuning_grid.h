// The settings a tuning tries: every combination of the values listed for
// the learning mode, the measure, ALPHA, DELTA and EPSILON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/settings.h"

namespace velk {

/// One setting of the grid: the learning parameters a cross-validation
/// trains with.
struct TuningSetting {
  LearnMode mode = LearnMode::Velk1;
  Metric measure = Metric::CityBlock;
  double alpha = 1.0;
  double delta = 0.05;
  double epsilon = 0.001;
  std::uint32_t votes = 0;  ///< settings.FallbackVotes: 0 the nearest instance
};

/// The values of each parameter, in the order they are tried.
struct TuningGrid {
  std::vector<LearnMode> modes;
  std::vector<Metric> measures;
  std::vector<double> alphas;
  std::vector<double> deltas;
  std::vector<double> epsilons;
  std::vector<std::uint32_t> fallbacks;  ///< FallbackVotes values
};

/// Both modes, every measure, ALPHA 0.25 to 1 in quarters, and the DELTA,
/// EPSILON and fallback of `settings`: DELTA decides when outputs count as equal, so a
/// search over it would change what an error is rather than find a better
/// model.
TuningGrid DefaultTuningGrid(const Settings& settings);

/// The votes the balanced objective's default grid tries beside the
/// session's fallback: a leaner model leaves more examples outside every
/// neighbourhood, where a vote does better than the nearest instance.
inline constexpr std::uint32_t kBalancedGridVotes = 9;

/// The default grid with every setting tried with the session's fallback
/// and, after it, with a vote of kBalancedGridVotes (once, when that is the
/// session's).
TuningGrid BalancedTuningGrid(const Settings& settings);

/// Every combination, modes outermost, then measures, ALPHA, DELTA,
/// EPSILON and fallbacks. The boxes of VELK-2 do not depend on the measure, so VELK-2 is
/// tried with the first measure listed only.
std::vector<TuningSetting> GridSettings(const TuningGrid& grid);

/// `settings` with the setting's mode, measure, ALPHA, DELTA, EPSILON and fallback.
Settings WithSetting(Settings settings, const TuningSetting& setting);

}  // namespace velk
