// The calendar clock the timed commands read, behind a seam so that tests
// can give elapsed times of their choosing.
#pragma once

#include <cstdint>

namespace velk {

class Clock {
 public:
  virtual ~Clock() = default;
  /// Calendar time in whole seconds.
  virtual std::int64_t Now() = 0;
};

/// The system's calendar time.
class SystemClock final : public Clock {
 public:
  std::int64_t Now() override;
};

}  // namespace velk
