// Reading and writing the recent list.
#include "shell/qt/recent_data_sets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shell/plot/byte_file.h"

namespace velk {

// Keeps a list of at most eight distinct paths in step with a UTF-8 text file. The constructor
// reads it and leaves the list empty when the file cannot be opened; Add changes the list and
// rewrites the whole file.
RecentDataSets::RecentDataSets(QString file) : file_(std::move(file)) {
  QFile in(file_);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (paths_.size() < kMaxEntries && !paths_.contains(line)) paths_ << line;
  }
}

bool RecentDataSets::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Taking out an earlier occurrence first moves a reopened path to the front instead of listing
  // it twice.
  paths_.removeAll(absolute);
  paths_.prepend(absolute);
  while (paths_.size() > kMaxEntries) paths_.removeLast();
  QDir().mkpath(QFileInfo(file_).absolutePath());
  return WriteBytesAtomically(file_, (paths_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                              "list of recent data sets");
}

QString DefaultRecentFile() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A variable that is set but empty counts as unset.
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/velkarion/recent");
}

}  // namespace velk
