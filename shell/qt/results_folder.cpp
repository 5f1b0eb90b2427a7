// The results folder beside the data set.
#include "shell/qt/results_folder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <filesystem>
#include <system_error>

#include "store/file_names.h"

namespace velk {
namespace {

// Finds the data file behind the loaded table, derives the "results" folder beside it and steers
// save dialogs there. The functions that suggest a path only look at the disk;
// PrepareResultsFolder is the one that creates folders, and RunResultSaveDialog calls it once the
// user has accepted a place. SuggestFile therefore has to cope with a folder that does not exist
// yet, both before the dialog first opens and when it comes back after a failure.
bool HasSuffix(const QString& path, const QStringList& suffixes) {
  // Only the path's suffix is lowered, so `suffixes` must be in lower case and without the dot.
  return suffixes.contains(QFileInfo(path).suffix().toLower());
}

bool IsDataFile(const QString& path) {
  return HasSuffix(path, {QStringLiteral("net"), QStringLiteral("csv"), QStringLiteral("arff")});
}

QString FromNative(const std::string& path) { return QFile::decodeName(path.c_str()); }

/// DIR/results for a file DIR/NAME; a file already in a results folder keeps it.
QString ResultsFolderOf(const QString& file) {
  const QDir folder = QFileInfo(file).absoluteDir();
  return folder.dirName() == QLatin1String("results") ? folder.path() : folder.filePath(QStringLiteral("results"));
}

}  // namespace

QString LoadedDataFile(const Workbench& wb, const QString& lastOpened) {
  // The named-data file counts only if its path without extension equals DataSetName; otherwise it
  // belongs to some other set and NAME.net is tried next.
  if (!wb.named.columnsFile.empty() && WithoutExtension(wb.named.columnsFile) == wb.DataSetName &&
      QFileInfo::exists(FromNative(wb.named.columnsFile))) {
    return FromNative(wb.named.columnsFile);
  }
  if (!wb.DataSetName.empty()) {
    const QString native = FromNative(wb.DataSetName + ".net");
    if (QFileInfo::exists(native)) return native;
  }
  return IsDataFile(lastOpened) && QFileInfo::exists(lastOpened) ? lastOpened : QString();
}

QString ResultsBeside(const QString& dataFile) {
  if (dataFile.isEmpty()) return {};
  const QFileInfo data(dataFile);
  // Only the last extension is dropped: /d/iris.v2.csv gives /d/results/iris.v2.
  return QDir(data.absolutePath()).filePath(QStringLiteral("results/") + data.completeBaseName());
}

QString LoadedResultsFolder(const Workbench& wb) {
  // The empty second argument rules out the fallback to the last opened file, so only the loaded
  // table counts.
  const QString dataFile = LoadedDataFile(wb, {});
  return dataFile.isEmpty() ? QString() : ResultsFolderOf(dataFile);
}

QString SuggestedResultFile(const QString& dataFile, const QString& opened, const QString& extension) {
  // The files a command opens before it saves its results name them; a
  // setup or a rule file does not.
  const bool namesResult =
      HasSuffix(opened, {QStringLiteral("net"), QStringLiteral("csv"), QStringLiteral("arff"), QStringLiteral("tes"),
                         QStringLiteral("cls"), QStringLiteral("bat"), QStringLiteral("sav")});
  // With data /d/iris.net and extension ".out", opening /t/new.tes suggests /d/results/new.out,
  // while opening a setup suggests /d/results/iris.out. Without a data set, /t/new.tes gives
  // /t/results/new.out.
  const QString named = namesResult ? opened : dataFile;
  const QString besideOf = dataFile.isEmpty() ? named : dataFile;
  if (named.isEmpty() || besideOf.isEmpty()) return {};
  return QDir(ResultsFolderOf(besideOf)).filePath(QFileInfo(named).completeBaseName() + extension);
}

QString ResultFileExtension(const QString& qtFilter) {
  const qsizetype star = qtFilter.indexOf(QStringLiteral("(*."));
  // Skips "(*" and takes the dot and three letters, so "Rules (*.RUL)" yields ".rul". Only the
  // first pattern of the filter is looked at.
  const QString first = star < 0 ? QString() : qtFilter.mid(star + 2, 4).toLower();
  return first == QLatin1String(".out") || first == QLatin1String(".rul") ? first : QString();
}

QString PrepareResultsFolder(const QString& resultPath) {
  if (resultPath.trimmed().isEmpty()) return QStringLiteral("Name the results: a path such as results/iris.");
  const QString folder = QFileInfo(resultPath).absolutePath();
  std::error_code error;
  const std::filesystem::path path(QFile::encodeName(folder).toStdString());
  if (std::filesystem::is_directory(path, error)) return {};
  std::filesystem::create_directories(path, error);
  // Checked again because the path may still not be a folder without an error being set; the
  // message then falls back to the file in the way.
  if (!error && std::filesystem::is_directory(path, error)) return {};
  return QStringLiteral("Can not create the results folder \"%1\": %2. Choose another place for the results.")
      .arg(folder, QString::fromStdString(error ? error.message() : std::string("a file of that name is in the way")));
}

void SuggestFile(QFileDialog& dialog, const QString& file) {
  QString shown = QFileInfo(file).absolutePath();
  // Climbs to the nearest existing folder and stops at the root, whose parent path is itself.
  while (!QFileInfo(shown).isDir()) {
    const QString up = QFileInfo(shown).absolutePath();
    if (up == shown) break;
    shown = up;
  }
  // A desktop's own dialog can not name a folder that is not there yet;
  // Qt's own can, and makes the rest of the path part of the name.
  if (shown != QFileInfo(file).absolutePath()) dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDirectory(shown);
  // If /d exists but /d/results does not, /d/results/iris.out opens in /d with the name
  // "results/iris.out".
  dialog.selectFile(QDir(shown).relativeFilePath(file));
}

std::optional<QString> RunResultSaveDialog(QFileDialog& dialog, const std::function<int(QDialog&)>& run,
                                           const std::function<void(const QString& problem)>& tell) {
  for (;;) {
    // Accepting without a file counts as cancelling.
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString file = dialog.selectedFiles().constFirst();
    const QString problem = PrepareResultsFolder(file);
    if (problem.isEmpty()) return file;
    tell(problem);
    SuggestFile(dialog, file);
  }
}

}  // namespace velk
