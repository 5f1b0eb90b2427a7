// The system's reasons attached to failures.
#include "store/status.h"

#include <cstring>

namespace velk {

Status Status::FailWithReason(std::string text, int error) {
  return Fail(std::move(text)).WithReason(error);
}

Status Status::WithReason(int error) && {
  if (failure_ && failure_->reason.empty() && error != 0) failure_->reason = std::strerror(error);
  return std::move(*this);
}

}  // namespace velk
