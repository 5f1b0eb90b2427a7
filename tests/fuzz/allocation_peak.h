// The most memory a call holds at once, counted in the fuzz targets that
// link allocation_peak.cpp: readers must not allocate ahead of the data that
// fills what they allocate.
#pragma once

#include <cstddef>

namespace velk::fuzz {

/// Starts counting from the bytes held now.
void ResetAllocationPeak();
/// The most bytes held at once beyond those held at the last reset.
std::size_t AllocationPeak();

}  // namespace velk::fuzz
