// Qt bytes through WriteFileAtomically.
#include "shell/plot/byte_file.h"

#include <QFile>

#include "store/atomic_file.h"

namespace velk {

// Streams Qt bytes unchanged through the atomic writer, after encoding the path in the platform's
// file name form; the writer's message reaches the caller only when `why` is given.
bool WriteBytesAtomically(const QString& path, const QByteArray& bytes, const char* what, QString* why) {
  const std::string target = QFile::encodeName(path).toStdString();
  const Status written = WriteFileAtomically(target, what, [&bytes](std::ostream& out) {
    out.write(bytes.constData(), bytes.size());
    return Status::Ok();
  });
  if (!written && why) *why = QString::fromStdString(written.message().text);
  return written.ok();
}

}  // namespace velk
