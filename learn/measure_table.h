// The distance measures by name: their DistanceMeasure numbers, the choices
// of the measure dialog, the command line's words and the setup file's
// values. The steps of each measure are in distance_measures.h.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "store/learning_settings.h"

namespace velk {

struct NamedMeasure {
  Metric number;                 ///< DistanceMeasure
  std::string_view dialogName;   ///< the choice shown in "Select Distance Measure"
  int dialogControl;             ///< the dialog's control id of that choice
  std::string_view commandWord;  ///< the word after "measure" on the command line
  std::string_view ownName;      ///< the measure's own name, taken for commandWord too
  int setupValue;                ///< written after "DistanceMeasure" in a setup file
};

/// In the order of their numbers, which run from 0 without gaps.
inline constexpr std::array<NamedMeasure, 3> kMeasureNames = {{
    {Metric::CityBlock, "Hamming", 1001, "hamming", "cityblock", 0},
    {Metric::Euclidean, "Euclidian", 1002, "euclidian", "euclidean", 1},
    {Metric::Chebyshev, "Square", 1003, "square", "chebyshev", 2},
}};

/// The command words in table order: the word at index k chooses measure k.
inline constexpr std::array<std::string_view, kMeasureNames.size()> kMeasureCommandWords = [] {
  std::array<std::string_view, kMeasureNames.size()> words{};
  for (std::size_t k = 0; k < words.size(); ++k) words[k] = kMeasureNames[k].commandWord;
  return words;
}();

/// The entry of DistanceMeasure `number`; nullptr for a value outside the table.
constexpr const NamedMeasure* FindMeasure(Metric number) {
  for (const NamedMeasure& m : kMeasureNames) {
    if (m.number == number) return &m;
  }
  return nullptr;
}

/// The setup file's value for `number`; a value outside the table is written
/// as it is.
constexpr int MeasureSetupValue(Metric number) {
  const NamedMeasure* m = FindMeasure(number);
  return m != nullptr ? m->setupValue : static_cast<int>(number);
}

}  // namespace velk
