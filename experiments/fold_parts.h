// The two halves of one fold of a cross-validation: the examples outside it
// as a training table, and its own examples as the text of a test file.
#pragma once

#include <cstdint>
#include <string>

#include "experiments/fold_assignment.h"
#include "store/instance_table.h"

namespace velk {

/// The fold's examples as a test file: the header word, the count, one line
/// per example of inputs and expected outputs (each value's shortest
/// single-precision text, which reads back to the very same value).
std::string FoldTestText(const InstanceTable& examples, const FoldAssignment& assignment, std::uint32_t fold);

/// The examples outside the fold, in file order, as a freshly loaded table:
/// every row active and unprocessed, radii zero.
void FillTrainingPart(const InstanceTable& examples, const FoldAssignment& assignment, std::uint32_t fold,
                      InstanceTable& table);

}  // namespace velk
