// Minimum-maximum and z-score scaling of one numeric input.
#include "store/input_scaling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace velk {

void LearnScaling(ScalingKind kind, const std::vector<double>& values, SchemaAttribute& input) {
  // The identity scaling is set first, so every early return leaves a usable pair and ScaleValue
  // never divides by a zero factor.
  input.offset = 0.0;
  input.factor = 1.0;
  if (values.empty() || kind == ScalingKind::None || input.attribute.kind != AttributeKind::Numeric) return;
  if (kind == ScalingKind::MinMax) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    input.offset = *low;
    // For values from 2 to 10 the offset is 2 and the factor 8, so 4 scales to 0.25.
    if (*high > *low) input.factor = *high - *low;
    return;
  }
  double sum = 0.0;
  for (double v : values) sum += v;
  const double mean = sum / static_cast<double>(values.size());
  input.offset = mean;
  if (values.size() < 2) return;
  double squares = 0.0;
  for (double v : values) squares += (v - mean) * (v - mean);
  // The sample standard deviation, as the common toolkits standardise.
  const double deviation = std::sqrt(squares / static_cast<double>(values.size() - 1));
  // A sum of squares that overflows gives an infinite deviation, which would turn every scaled
  // value into 0; the factor then stays 1.
  if (deviation > 0.0 && std::isfinite(deviation)) input.factor = deviation;
}

bool ScaleValue(const SchemaAttribute& input, double x, double& scaled) {
  const double exact = (x - input.offset) / input.factor;
  // Written as a negated comparison so that NaN is refused too. It must precede the cast, since
  // converting a double beyond the float range is undefined.
  if (!(std::fabs(exact) <= FLT_MAX)) return false;
  scaled = static_cast<float>(exact);
  return std::isfinite(scaled);
}

double OriginalValue(const SchemaAttribute& input, double scaled) { return input.offset + scaled * input.factor; }

// A length is a difference of two values, so the offset cancels and only the factor applies.
double OriginalLength(const SchemaAttribute& input, double length) { return length * input.factor; }

}  // namespace velk
