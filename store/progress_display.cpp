// Names of the display colours.
#include "store/progress_display.h"

namespace velk {

// Gives the lower-case name of a display colour, or "?" for a value that is none of the
// enumerators.
std::string_view ColourName(Colour colour) {
  switch (colour) {
    case Colour::Black: return "black";
    case Colour::White: return "white";
    case Colour::Grey: return "grey";
    case Colour::Green: return "green";
    case Colour::Red: return "red";
    case Colour::Blue: return "blue";
  }
  return "?";
}

}  // namespace velk
