// The settings the training and the classifier read: mode, measure, the
// three numbers of the radii and the fallback for an uncovered example.
#pragma once

#include <cstdint>

namespace velk {

/// A VELK-2 radius at or above this leaves its feature unconstrained; also the
/// start value of every nearest-distance search.
inline constexpr double UnboundedRadius = 100000000.0;
/// The same in single precision (exact), where the single-precision sweeps
/// start their nearest distance.
inline constexpr float kUnboundedRadiusSingle = static_cast<float>(UnboundedRadius);

/// LEARN_MODE. A number read from a file outside the two is kept as it is.
enum class LearnMode : int {
  Velk1 = 0,  ///< one scalar radius per instance
  Velk2 = 1,  ///< one radius per feature (a box)
};

/// DistanceMeasure. The files, dialogs and commands keep their own words for
/// them ("Hamming" is CityBlock, "Euclidian" Euclidean, "Square" Chebyshev);
/// a number read from a file outside the three makes every distance 0.
enum class Metric : int {
  CityBlock = 0,  ///< sum of absolute differences (L1)
  Euclidean = 1,  ///< root of the sum of squares (L2)
  Chebyshev = 2,  ///< largest absolute difference (L-infinity)
};

/// The number a file, a job or a report writes for a mode or a measure.
constexpr int Number(LearnMode mode) { return static_cast<int>(mode); }
constexpr int Number(Metric measure) { return static_cast<int>(measure); }

/// Field names are the setup file's keys.
struct LearningSettings {
  double EPSILON = 0.001;
  double DELTA = 0.05;
  double ALPHA = 1.0;
  LearnMode LEARN_MODE = LearnMode::Velk1;
  Metric DistanceMeasure = Metric::CityBlock;
  /// An example that no neighbourhood contains goes to the nearest instance
  /// (0 or 1) or to the class a vote of the FallbackVotes nearest ones,
  /// weighted by the inverse distance, chooses. The setup file has it on a
  /// line of its own when it is not the nearest instance.
  std::uint32_t FallbackVotes = 0;
};

}  // namespace velk
