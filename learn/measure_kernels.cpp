// The kernels of the measures a setting can choose, each bound once.
#include "learn/measure_kernels.h"

#include "learn/measure_kernels_of.h"

namespace velk {

const MeasureKernels& KernelsFor(Metric metric) {
  return WithMeasure(metric, [](auto measure) -> const MeasureKernels& { return kKernelsOf<decltype(measure)>; });
}

}  // namespace velk
