// The data sets opened lately, newest first, kept in a small text file (one
// path a line) beside the setup file, so they are there at the next start.
#pragma once

#include <QString>
#include <QStringList>

namespace velk {

class RecentDataSets {
 public:
  static constexpr int kMaxEntries = 8;

  /// Reads the list from `file` (none yet: empty).
  explicit RecentDataSets(QString file);

  const QStringList& paths() const { return paths_; }
  /// Puts `path` first (once) and writes the list; false when it cannot be written.
  bool Add(const QString& path);

 private:
  QString file_;
  QStringList paths_;
};

/// $XDG_CONFIG_HOME/velkarion/recent (~/.config/velkarion/recent by default).
QString DefaultRecentFile();

}  // namespace velk
