// Distance measures and output agreement, with their exact rounding points.
#include "learn/distance.h"

#include <cmath>

namespace velk {

float InputDistance(const double* a, const double* b, std::uint32_t numInputs, int measure) {
  if (numInputs == 0) return 0.0f;
  switch (measure) {
    case 0: {  // Hamming: the double sum, rounded once at the end
      double sum = 0.0;
      for (std::uint32_t f = 0; f < numInputs; ++f) sum += std::fabs(a[f] - b[f]);
      return static_cast<float>(sum);
    }
    case 1: {  // Euclidian: the sum rounded to float, then its root rounded again
      double sum = 0.0;
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        const double d = a[f] - b[f];
        sum += d * d;
      }
      const float rounded = static_cast<float>(sum);
      return static_cast<float>(std::sqrt(static_cast<double>(rounded)));
    }
    case 2: {  // Square: a running float maximum of the double differences
      float m = 0.0f;
      for (std::uint32_t f = 0; f < numInputs; ++f) {
        const double d = std::fabs(a[f] - b[f]);
        if (d > static_cast<double>(m)) m = static_cast<float>(d);
      }
      return m;
    }
    default: return 0.0f;
  }
}

int OutputsAgree(const double* a, const double* b, std::uint32_t numOutputs, double delta) {
  for (std::uint32_t o = 0; o < numOutputs; ++o) {
    if (!(std::fabs(a[o] - b[o]) < delta)) return 0;
  }
  return 1;
}

}  // namespace velk
