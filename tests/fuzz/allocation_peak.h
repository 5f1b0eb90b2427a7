// The most memory the process held at once through new and delete, for the
// fuzz targets that check a reader allocates no more than a small multiple
// of its input. Linked only into those targets: it replaces the global
// operator new and delete.
#pragma once

#include <cstddef>

namespace velk::fuzz {

/// Starts counting again from the bytes held now.
void ResetAllocationPeak();
/// The most bytes held at once since the reset, beyond those held then.
std::size_t AllocationPeak();

}  // namespace velk::fuzz
