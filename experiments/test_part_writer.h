// The values of a partition test file: "%6.4f", four decimals in a field of
// at least six characters, written without going through printf for speed.
#pragma once

#include <string>

namespace velk {

/// Appends `value` to `line` exactly as printf's "%6.4f" writes it.
void AppendTestValue(std::string& line, double value);

}  // namespace velk
