// The random test's partition settings and their dialog, RandomTestBox:
// asked by Random Testing and by the planning of its jobs.
#pragma once

#include "shell/dialog_description.h"

namespace velk {

struct Session;

inline constexpr EditBox kRandomTestBoxes[] = {
    {1003, "Partition Start"}, {1004, "Partition End"}, {1005, "Delta Stepsize"}};
inline constexpr EditDialog kRandomTestDialog{"RandomTestBox", "Random Test Parameters", kRandomTestBoxes};

/// Runs RandomTestBox on PartitionStart, PartitionEnd and PartitionStep.
void AskPartitionParameters(Session& s);

}  // namespace velk
