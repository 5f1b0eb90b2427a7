// Which cross-validation fold each example of a data set belongs to: drawn
// stratified by class from a seed, or read from a fold file.
#pragma once

#include <cstdint>
#include <vector>

#include "store/instance_table.h"

namespace velk {

inline constexpr std::uint32_t kMinFolds = 2;
inline constexpr std::uint32_t kMaxFolds = 100;

struct FoldAssignment {
  std::uint32_t folds = 0;              ///< K
  std::vector<std::uint32_t> foldOf;    ///< per example in file order, 1..K
};

/// Deals the rows of `table` to `folds` folds: each class (rows with the same
/// outputs, bit for bit) is shuffled by FoldRandom(seed) and dealt round,
/// the next class starting at the fold after the last one dealt, so every
/// class and every fold's size differ by at most one example between folds.
FoldAssignment AssignStratifiedFolds(const InstanceTable& table, std::uint32_t folds, std::uint64_t seed);

}  // namespace velk
