// Tables the plot tests share: a small hand-made one and the bundled iris
// sample trained in either mode.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "store/workbench.h"

namespace velk::testing {

/// A table of rows {inputs..., outputs...}, all active, radii zero.
void FillTable(InstanceTable& table, std::uint32_t numInputs, std::uint32_t numOutputs,
               std::initializer_list<std::vector<double>> rows);

/// Creates data/iris.net in `wb` and trains it in `learnMode` under
/// `measure`, writing the log into `folder`.
void TrainIris(Workbench& wb, LearnMode learnMode, Metric measure, const std::string& folder);

}  // namespace velk::testing
