// Bytes that Qt made (a picture, a text) written through the workbench's one
// atomic writer, so the window's files keep the same guarantees as the rest.
#pragma once

#include <QByteArray>
#include <QString>

namespace velk {

/// Replaces `path` with `bytes` whole or not at all; false with the reason
/// in `why` (the writer's message naming `what` and the file) otherwise.
bool WriteBytesAtomically(const QString& path, const QByteArray& bytes, const char* what, QString* why = nullptr);

}  // namespace velk
