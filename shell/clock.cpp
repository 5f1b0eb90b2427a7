// The system clock in whole seconds.
#include "shell/clock.h"

#include <ctime>

namespace velk {

std::int64_t SystemClock::Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace velk
