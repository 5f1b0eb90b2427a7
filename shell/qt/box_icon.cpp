// Deciding a box's meaning from its caption.
#include "shell/qt/box_icon.h"

namespace velk {

// Gives boxes that report an outcome the information icon, recognising them by caption alone;
// rewording such a caption where the message is made can bring the warning sign back.
bool IsReportBox(const Message& message) {
  const std::string& c = message.caption;
  return c == "Success" || c == "VELK Resources" || c == "System Memory Resources" ||
         c.rfind("Training Results (", 0) == 0 || c.rfind("Accuracy Results (", 0) == 0;
}

Message WithIconByMeaning(Message message) {
  if (message.icon == MessageIcon::Warning && IsReportBox(message)) message.icon = MessageIcon::Information;
  return message;
}

}  // namespace velk
