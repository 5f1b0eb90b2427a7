// The classification choice written out as the algorithm states it: every
// active row scored in full, strict comparison against a single-precision
// best. The yardstick that tests and the benchmark hold the fast classifier
// against. Not linked into the product.
#pragma once

#include <cstdint>
#include <optional>

#include "learn/reference/literal_training.h"
#include "store/workbench.h"

namespace velk::reference {

/// The instance that predicts the example `x`, as ClassifyExample defines it.
std::optional<std::uint32_t> LiteralClassify(const Workbench& wb, const double* x);
/// The same with `distance` as the measure instead of the setting's.
std::optional<std::uint32_t> LiteralClassify(const Workbench& wb, const double* x, const Distance& distance);

}  // namespace velk::reference
