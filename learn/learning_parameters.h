// The few settings the learning kernels read, taken from the settings record
// once per operation and passed by value.
#pragma once

#include "store/settings.h"

namespace velk {

struct LearningParameters {
  LearnMode mode = LearnMode::Velk1;  ///< LEARN_MODE
  Metric measure = Metric::CityBlock;  ///< DistanceMeasure
  double DELTA = 0.05;      ///< outputs agree when every difference is below it
  double ALPHA = 1.0;       ///< radius scale
  double EPSILON = 0.001;   ///< radius margin

  static LearningParameters Of(const Settings& s) {
    return LearningParameters{s.LEARN_MODE, s.DistanceMeasure, s.DELTA, s.ALPHA, s.EPSILON};
  }
};

}  // namespace velk
