// Data the benchmarks share: the Gaussian clusters they train on, and a
// scratch folder holding a copy of a data set.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include <sys/wait.h>
#include <unistd.h>

#include "bench/distributions.h"
#include "store/instance_table.h"
#include "store/workbench.h"

namespace velk::bench {

/// Three classes around centres one unit apart on every input, unit spread:
/// the classes overlap, so radii are short and many keepers are needed.
/// Values pass through single precision, as they do from a data file.
inline void FillClusters(Workbench& wb, std::uint32_t rows, std::uint32_t inputs, LearnMode mode, std::uint64_t seed) {
  wb.table.Reshape(inputs, 1, rows);
  ResetInstanceFlags(wb.table);
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> spread(0.0, 1.0);
  for (std::uint32_t k = 0; k < rows; ++k) {
    const auto cls = static_cast<std::uint32_t>(rng() % 3);
    for (std::uint32_t f = 0; f < inputs; ++f) {
      wb.table.inputs(k)[f] = static_cast<double>(static_cast<float>(cls * 1.0 + spread(rng)));
    }
    wb.table.outputs(k)[0] = cls;
  }
  wb.settings.LEARN_MODE = mode;
}

/// The table of a bench distribution in `wb`, its values through single
/// precision as a data file gives them, trained in `mode`.
inline void FillTable(Workbench& wb, const Table& table, LearnMode mode) {
  const auto rows = static_cast<std::uint32_t>(table.rows());
  wb.table.Reshape(table.inputs, 1, rows);
  ResetInstanceFlags(wb.table);
  for (std::uint32_t k = 0; k < rows; ++k) {
    for (std::uint32_t f = 0; f < table.inputs; ++f) {
      wb.table.inputs(k)[f] = static_cast<double>(static_cast<float>(table.x[std::size_t{k} * table.inputs + f]));
    }
    wb.table.outputs(k)[0] = table.classes[k];
  }
  wb.settings.LEARN_MODE = mode;
}

/// FOLDER/letters.csv, written by bench/letter_recognition.R from Debian's
/// r-cran-mlbench (scripts/setup.sh --bench) unless it is there; empty when
/// it can not be made.
inline std::string LettersCsv(const std::filesystem::path& folder, const std::string& sourceDir) {
  const std::string csv = (folder / "letters.csv").string();
  if (std::filesystem::exists(csv)) return csv;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string script = sourceDir + "/bench/letter_recognition.R";
    execlp("Rscript", "Rscript", script.c_str(), csv.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return std::filesystem::exists(csv) ? csv : std::string();
}

/// A new folder under the system's temporary folder named `prefix` and a
/// random number, holding a copy of SOURCE.net; the copy's base name, or
/// nothing (a message on stderr, the folder removed) when it can not be made.
inline std::optional<std::string> CopyToScratch(const std::string& source, const std::string& prefix,
                                                std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  folder = fs::temp_directory_path() / (prefix + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  const std::string name = fs::path(source).filename().string();
  std::error_code copyError;
  fs::copy_file(source + ".net", folder / (name + ".net"), fs::copy_options::overwrite_existing, copyError);
  if (copyError) {
    std::fprintf(stderr, "cannot copy %s.net: %s\n", source.c_str(), copyError.message().c_str());
    fs::remove_all(folder, copyError);
    return std::nullopt;
  }
  return (folder / name).string();
}

}  // namespace velk::bench
