// The few settings the learning kernels read, taken from the learning settings
// once per operation and passed by value, with the kernels of the measure.
#pragma once

#include "learn/measure_kernels.h"
#include "store/learning_settings.h"

namespace velk {

struct LearningParameters {
  LearnMode mode = LearnMode::Velk1;  ///< LEARN_MODE
  /// DistanceMeasure's kernels, chosen once (KernelsFor).
  const MeasureKernels* measure = &KernelsFor(Metric::CityBlock);
  double DELTA = 0.05;      ///< outputs agree when every difference is below it
  double ALPHA = 1.0;       ///< radius scale
  double EPSILON = 0.001;   ///< radius margin

  static LearningParameters Of(const LearningSettings& s) {
    return LearningParameters{s.LEARN_MODE, &KernelsFor(s.DistanceMeasure), s.DELTA, s.ALPHA, s.EPSILON};
  }
  /// The settings' parameters under the measure `kernels` instead.
  static LearningParameters Of(const LearningSettings& s, const MeasureKernels& kernels) {
    return LearningParameters{s.LEARN_MODE, &kernels, s.DELTA, s.ALPHA, s.EPSILON};
  }
};

}  // namespace velk
