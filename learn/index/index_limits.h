// What the spatial index applies to, for the code that decides whether to
// use it: how many features its bounds allow for, how many rows a leaf
// holds unless told, and whether a set of rows is finite (its bounds hold
// only then). Small on purpose: deciding needs none of the tree.
#pragma once

#include <cstdint>
#include <vector>

#include "store/training_options.h"

namespace velk {

struct InstanceTable;

/// Most features the bounds allow for.
inline constexpr std::uint32_t kKdTreeMaxInputs = 2048;
/// Most rows of a leaf, unless told: the training's.
inline constexpr std::uint32_t kKdTreeLeafRows = TrainingTuning{}.indexLeafRows;

/// Whether every input of every one of `rows` is finite: the index's bounds
/// hold only then.
bool AllInputsFinite(const InstanceTable& table, const std::vector<std::uint32_t>& rows);

}  // namespace velk
