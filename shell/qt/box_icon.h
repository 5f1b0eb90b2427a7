// The icon a message box shows on this desktop, by what the box means: the
// exclamation that every box of the command layer carries is the general
// notice of the platform it was first made for; here a success or a report
// shows the information icon, and only failures and warnings the warning sign.
#pragma once

#include "store/status.h"

namespace velk {

/// True for the boxes that report an outcome: "Success", the training and
/// accuracy results, the resources.
bool IsReportBox(const Message& message);

/// The message with the icon its meaning calls for.
Message WithIconByMeaning(Message message);

}  // namespace velk
