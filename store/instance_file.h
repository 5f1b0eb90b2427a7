// The instance file NAME.net: a free preamble up to the first "#", the shape
// ("Inputs N Outputs M"), the count ("Instances K") and K examples of N
// inputs then M outputs, all white-space separated.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// A way to read the values of the examples at once, given the stream just
/// past the counts and how many values the examples hold: either all of
/// them, each as FieldReader::NextReal reads it and finite (the stream then
/// left anywhere), or nothing with the stream where it was, for the
/// examples to be read field by field. Empty: always field by field.
using InstanceValuesAhead = std::function<std::optional<std::vector<float>>(std::istream& in, std::uint64_t values)>;

/// Replaces the table with the examples of base + ".net": every row active,
/// unprocessed, radii zero. A file that cannot be read whole is refused and
/// the table stays exactly as it was. Values read ahead give the same table
/// and the same messages.
Status CreateInstances(Workbench& wb, const std::string& base, const InstanceValuesAhead& ahead = {});

/// The same over an open stream; `fileName` names the file in messages.
Status ReadInstanceFile(Workbench& wb, std::istream& in, const std::string& fileName,
                        const InstanceValuesAhead& ahead = {});

}  // namespace velk
