// Asking for the partition settings of a random test.
#include "shell/partition_parameters.h"

#include <string>
#include <vector>

#include "shell/dialog_text.h"
#include "shell/session.h"
#include "store/text_format.h"

namespace velk {

// The texts of RandomTestBox, read back leniently; out-of-range entries fall
// back without a message (a negative entry reads as very large).
void AskPartitionParameters(Session& s) {
  Settings& settings = s.wb.settings;
  std::vector<std::string> texts = {Format("%u", settings.PartitionStart), Format("%u", settings.PartitionEnd),
                                    Format("%u", settings.PartitionStep)};
  s.ui.RunEditDialog(kRandomTestDialog, texts);
  const std::string& start = texts[0];
  const std::string& end = texts[1];
  const std::string& step = texts[2];
  settings.PartitionStart = ParseDialogInteger(start);
  if (settings.PartitionStart > 100) settings.PartitionStart = 10;
  settings.PartitionEnd = ParseDialogInteger(end);
  if (settings.PartitionEnd > 100) settings.PartitionEnd = 90;
  settings.PartitionStep = ParseDialogInteger(step);
  if (settings.PartitionStep == 0 || settings.PartitionStep > 99) settings.PartitionStep = 10;
}

}  // namespace velk
