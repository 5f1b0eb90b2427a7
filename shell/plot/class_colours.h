// The one palette of the classes: every view (the data tab, the 2-D view,
// the results' matrices, the pictures of the command line) colours a class
// by its key, so a class keeps its colour wherever it is shown.
#pragma once

#include <QColor>

#include <cstdint>

namespace velk {

/// The colour of the class with colour key `key` (see ExampleClasses).
QColor ClassColour(std::uint32_t key);

}  // namespace velk
