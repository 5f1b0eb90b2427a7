// Ten colours that stay apart on screen and in print, then again from the first.
#include "shell/plot/class_colours.h"

#include <iterator>

namespace velk {

QColor ClassColour(std::uint32_t key) {
  static const QColor palette[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44},  {214, 39, 40},
                                   {148, 103, 189}, {140, 86, 75}, {227, 119, 194}, {127, 127, 127},
                                   {188, 189, 34}, {23, 190, 207}};
  return palette[key % std::size(palette)];
}

}  // namespace velk
