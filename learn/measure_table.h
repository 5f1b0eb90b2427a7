// The distance measures by name: their DistanceMeasure numbers, the choices
// of the measure dialog, the command line's words and the setup file's
// values. The steps of each measure are in distance_measures.h.
#pragma once

#include <array>
#include <string>

#include "store/settings.h"

namespace velk {

struct MeasureName {
  int number;               ///< DistanceMeasure
  const char* dialogName;   ///< the choice shown in "Select Distance Measure"
  int dialogControl;        ///< the dialog's control id of that choice
  const char* commandWord;  ///< the word after "measure" on the command line
  int setupValue;           ///< written after "DistanceMeasure" in a setup file
};

/// In the order of their numbers, which run from 0 without gaps.
inline constexpr std::array<MeasureName, 3> kMeasureNames = {{
    {kHamming, "Hamming", 1001, "hamming", 0},
    {kEuclidian, "Euclidian", 1002, "euclidian", 1},
    {kSquare, "Square", 1003, "square", 2},
}};

/// The entry of DistanceMeasure `number`; nullptr for a value outside the table.
inline const MeasureName* FindMeasure(int number) {
  for (const MeasureName& m : kMeasureNames) {
    if (m.number == number) return &m;
  }
  return nullptr;
}

/// The command words joined by `separator`, in table order.
inline std::string MeasureCommandWords(const char* separator) {
  std::string text;
  for (const MeasureName& m : kMeasureNames) {
    if (!text.empty()) text += separator;
    text += m.commandWord;
  }
  return text;
}

/// The setup file's value for `number`; a value outside the table is written
/// as it is.
inline int MeasureSetupValue(int number) {
  const MeasureName* m = FindMeasure(number);
  return m != nullptr ? m->setupValue : number;
}

}  // namespace velk
