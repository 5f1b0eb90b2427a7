// The seven display operations as the working parts call them, over the
// display installed in the workbench. The title is always the bare name of
// the current data set.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/file_names.h"
#include "store/workbench.h"

namespace velk {

/// Whether an operation draws its progress bars: DisplayInfo is on and the
/// installed display draws.
inline bool ShowsProgress(const Workbench& wb) {
  return wb.settings.DisplayInfo != 0 && !wb.display().DrawsNothing();
}

inline void ShowTitle(Workbench& wb) { wb.display().ShowTitle(BareName(wb.DataSetName)); }
inline void ShowCaption(Workbench& wb, Bar bar, std::string_view caption) {
  wb.display().ShowCaption(bar, caption);
}
inline void ShowProgress(Workbench& wb, Bar bar, Colour colour, std::uint32_t i, std::uint32_t n) {
  wb.display().ShowProgress(bar, colour, i, n);
}
inline void ShowStatus(Workbench& wb, std::string_view text) { wb.display().ShowStatus(text); }
inline void ClearDisplay(Workbench& wb) { wb.display().ClearDisplay(); }
inline void ShowText(Workbench& wb, int x, int y, int height, Colour colour, std::string_view text) {
  wb.display().ShowText(x, y, height, colour, text);
}
inline void SetDisplayColour(Workbench& wb, Colour colour) { wb.display().SetDisplayColour(colour); }

}  // namespace velk
