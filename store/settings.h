// The learning parameters and display switches that every working part reads.
#pragma once

#include <cstdint>

namespace velk {

/// A VELK-2 radius at or above this leaves its feature unconstrained; also the
/// start value of every nearest-distance search.
inline constexpr double UnboundedRadius = 100000000.0;

inline constexpr int kVelk1 = 0;  ///< LEARN_MODE: one scalar radius per instance
inline constexpr int kVelk2 = 1;  ///< LEARN_MODE: one radius per feature (a box)

inline constexpr int kHamming = 0;    ///< DistanceMeasure: sum of absolute differences
inline constexpr int kEuclidian = 1;  ///< DistanceMeasure: root of the sum of squares
inline constexpr int kSquare = 2;     ///< DistanceMeasure: largest absolute difference

/// The settings record; field names are the setup file's keys.
struct Settings {
  double EPSILON = 0.001;
  double DELTA = 0.05;
  double ALPHA = 1.0;
  int LEARN_MODE = kVelk1;
  int DistanceMeasure = kHamming;
  int DisplayInfo = 0;
  int ShowFiles = 1;
  int MAX_RUNS = 1;
  std::uint32_t PartitionStart = 10;
  std::uint32_t PartitionEnd = 90;
  std::uint32_t PartitionStep = 10;
  int RulesImported = 0;
  std::uint32_t InstancesBeforeImport = 0;
};

}  // namespace velk
