// Shared pieces of the reader fuzz targets: a snapshot of the session state
// taken before a load, the checks that abort() when a refused load changed it
// or a load left the table inconsistent, and a scratch folder per process for
// the readers that take a base name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "store/instance_table.h"
#include "store/settings.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk::fuzz {

/// Everything a reader may change, copied before the call.
struct Snapshot {
  explicit Snapshot(const Workbench& wb) : table(wb.table), settings(wb.settings) {}
  InstanceTable table;
  Settings settings;
};

/// Aborts with `what` on stderr; used for every broken invariant.
[[noreturn]] void Fail(std::string_view what);

/// True when the two tables hold the same counts, value blocks (bit for bit)
/// and flag arrays.
bool SameTable(const InstanceTable& a, const InstanceTable& b);
/// True when every field of the two records is equal (reals bit for bit).
bool SameSettings(const Settings& a, const Settings& b);

/// Aborts unless the table and the settings are exactly as in `before`.
void RequireUnchanged(const Snapshot& before, const Workbench& wb, std::string_view reader);

/// Aborts unless the value blocks match the counts, the flags cover every row
/// and the counts respect the capacities.
void RequireConsistent(const InstanceTable& table, std::string_view reader);

/// A folder of this process under the system's temporary folder (created on
/// first use, removed at exit); the current directory is left alone.
const std::string& ScratchDir();

/// Writes `size` bytes to ScratchDir()/name and returns the full path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);
std::string WriteScratchFile(const std::string& name, std::string_view text);

/// A run over a file's text, writing its report.
using ReportRun = std::function<Status(Workbench&, std::istream& in, std::ostream& report)>;

/// Runs `run` over `text` on one thread and on three and aborts unless both
/// give the same status, message and report; returns the second status, its
/// report in `report`.
Status RunOnOneThreadAndThree(Workbench& wb, const std::string& text, std::string_view reader, const ReportRun& run,
                              std::string& report);

/// Loads a small fixed table (`inputs` inputs, `outputs` outputs) with a few
/// rows whose radii make both classification paths reachable.
void LoadSampleTable(Workbench& wb, std::uint32_t inputs, std::uint32_t outputs, LearnMode learnMode);

}  // namespace velk::fuzz
