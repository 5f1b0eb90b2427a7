// The scaling of numeric inputs: learnt on the training data, applied to
// every later file of that data, undone to show values in original units.
#pragma once

#include <vector>

#include "store/data_schema.h"

namespace velk {

/// Sets input's offset and factor from the values (none missing) of its
/// training column. A column without spread (or zscore over fewer than two
/// values) keeps the factor 1, so its values only move.
void LearnScaling(ScalingKind kind, const std::vector<double>& values, SchemaAttribute& input);

/// The value the table holds for x, through single precision like every
/// value read from a file, into `scaled`. Values outside the training range
/// are not clipped; false when the result lies beyond the single range.
bool ScaleValue(const SchemaAttribute& input, double x, double& scaled);

/// The original value of a table value.
double OriginalValue(const SchemaAttribute& input, double scaled);

/// A length in table units (a radius) in original units.
double OriginalLength(const SchemaAttribute& input, double length);

}  // namespace velk
