// The table's fixed limits: rows, input features and output values. The
// "Resources" command shows them; every reader refuses a file beyond them.
#pragma once

#include <cstdint>

namespace velk {

/// Largest number of rows the instance table holds.
inline constexpr std::uint32_t kInstanceCapacity = 1'000'000;
/// Largest NumInputs: the size of the learning engine's per-feature arrays.
inline constexpr std::uint32_t kInputCapacity = 1024;
/// Largest NumOutputs: the size of the output part of an example buffer.
inline constexpr std::uint32_t kOutputCapacity = 256;

}  // namespace velk
