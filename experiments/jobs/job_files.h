// The files of a run split into jobs, all beside the job list NAME.jobs: the
// plan NAME.plan, each job's result NAME.jobN.result; and the job list's
// lines, each a complete velk command line that a POSIX shell runs as given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/status.h"

namespace velk {

std::string JobListFile(const std::string& jobsBase);
std::string JobPlanFile(const std::string& jobsBase);
std::string JobResultFile(const std::string& jobsBase, std::uint32_t job);

/// `word` in single quotes for a POSIX shell, each ' written '\''.
std::string ShellQuoted(std::string_view word);

/// `word` as one velk command word, whatever it holds.
std::string VelkQuoted(std::string_view word);

/// "job run N 'LIST'": the command that runs job N of the list, for velk -c.
/// Refused when the list's path holds a control character (a line end
/// would split the job list's line).
Status JobCommand(const std::string& jobListFile, std::uint32_t job, std::string& command);

/// The job list: one line per job, `velk` -c "job run N 'LIST'", both
/// quoted for the shell.
Status WriteJobList(const std::string& velk, const std::string& jobsBase, std::uint32_t jobs);

/// The fingerprint of a file's bytes.
Status FileFingerprint(const std::string& path, std::uint64_t& fingerprint);

/// Creates the folder `file` lies in, and the folders above it, where missing;
/// refused naming the folder (for `what`) and the system's reason.
Status CreateFolderOf(const std::string& file, const char* what);

/// `path` made absolute, so that jobs started in any folder find it.
std::string AbsolutePath(const std::string& path);

}  // namespace velk
