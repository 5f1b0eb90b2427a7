// Typed outcome of a core operation: success, or the message the user must
// see (text, caption, icon). The core raises; the shell decides how to show.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace velk {

enum class MessageIcon { Information, Warning, Error, None };

/// One message box worth of text.
struct Message {
  std::string text;
  std::string caption;
  MessageIcon icon = MessageIcon::Warning;
  /// The system's reason for a failure ("No space left on device"), shown
  /// after the text; empty when there is none.
  std::string reason = {};

  bool operator==(const Message&) const = default;
};

/// The text as the user sees it: the text, then the reason as a sentence
/// of its own, so the text stays the message's beginning.
inline std::string ShownText(const Message& message) {
  if (message.reason.empty()) return message.text;
  return message.text + " " + message.reason + ".";
}

/// Result of an operation that can fail; carries the failure's message.
class [[nodiscard]] Status {
 public:
  static Status Ok() { return Status(); }
  static Status Fail(std::string text, std::string caption = "Failure",
                     MessageIcon icon = MessageIcon::Warning) {
    Status s;
    s.failure_ = Message{std::move(text), std::move(caption), icon};
    return s;
  }
  /// The box the instance readers show when a row vector cannot be allocated.
  static Status OutOfMemory(std::string text) {
    return Fail(std::move(text), "Error", MessageIcon::Information);
  }

  /// The outcome of an operation that ended early because a stop was asked
  /// for (Workbench::stopRequested): the caller puts back what it changed.
  static Status Stopped() {
    Status s = Fail("Stopped. The instances and the result files are as they were before the command.",
                    "Stopped", MessageIcon::Information);
    s.stopped_ = true;
    return s;
  }

  /// A failure with the system's reason for it (an errno), when it gave one.
  static Status FailWithReason(std::string text, int error);
  /// This failure with the system's reason for it added, unless it has one.
  Status WithReason(int error) &&;

  bool ok() const { return !failure_.has_value(); }
  bool stopped() const { return stopped_; }
  explicit operator bool() const { return ok(); }
  /// The failure's message; only valid when !ok().
  const Message& message() const { return *failure_; }

 private:
  std::optional<Message> failure_;
  bool stopped_ = false;
};

}  // namespace velk
