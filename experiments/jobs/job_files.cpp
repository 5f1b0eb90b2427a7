// Names, quoting and writing of the job list.
#include "experiments/jobs/job_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "experiments/jobs/job_fields.h"
#include "store/atomic_file.h"
#include "store/file_names.h"
#include "store/input_file.h"
#include "store/text_format.h"

namespace velk {

// Names the files of a split run from one base, writes the job list and gives helpers for
// fingerprints, folders and absolute paths. A line of the list is quoted twice: JobCommand quotes
// the list's path for velk, then WriteJobList quotes that whole command for the shell. The text is
// complete before the file is written, so a refused path leaves no partial list.
std::string JobListFile(const std::string& jobsBase) { return WithExtension(jobsBase, ".jobs"); }
std::string JobPlanFile(const std::string& jobsBase) { return WithExtension(jobsBase, ".plan"); }
std::string JobResultFile(const std::string& jobsBase, std::uint32_t job) {
  return jobsBase + Format(".job%u.result", job);
}

std::string ShellQuoted(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quoted part is closed, an escaped
      // quote added and a new part opened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// velk reads a word in single quotes literally, and a quote inside as a
// double-quoted ' next to it: 'it'"'"'s' is one word.
std::string VelkQuoted(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\"'\"'";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

Status JobCommand(const std::string& jobListFile, std::uint32_t job, std::string& command) {
  // A job list holds one command a line.
  for (const char c : jobListFile) {
    // Without the cast, bytes from 0x80 up, as in UTF-8 names, would be negative where char is
    // signed and be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return Status::Fail(Format("Can not write the job list \"%s\": a job's command can not name a path that "
                                 "holds a control character.",
                                 jobListFile.c_str()));
    }
  }
  command = Format("job run %u ", job) + VelkQuoted(jobListFile);
  return Status::Ok();
}

Status WriteJobList(const std::string& velk, const std::string& jobsBase, std::uint32_t jobs) {
  const std::string file = JobListFile(jobsBase);
  std::string text;
  for (std::uint32_t job = 1; job <= jobs; ++job) {
    std::string command;
    if (Status s = JobCommand(file, job, command); !s) return s;
    // With the list /r/a.jobs, job 1 gives 'velk' -c 'job run 1 '\''/r/a.jobs'\'''.
    text += ShellQuoted(velk) + " -c " + ShellQuoted(command) + "\n";
  }
  return WriteFileAtomically(file, "job list", [&](std::ostream& out) {
    out << text;
    return Status::Ok();
  });
}

Status FileFingerprint(const std::string& path, std::uint64_t& fingerprint) {
  std::ifstream in;
  if (!OpenInputFile(in, path)) return Status::Fail(Format("Can not open the file \"%s\".", path.c_str()));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Only the input stream is tested: copying an empty file sets the fail bit of the output stream,
  // yet an empty file is valid and has a fingerprint.
  if (in.bad()) return Status::Fail(Format("Can not read the file \"%s\".", path.c_str()));
  fingerprint = Fingerprint(bytes.str());
  return Status::Ok();
}

Status CreateFolderOf(const std::string& file, const char* what) {
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  // A bare file name lies in the current folder, so there is nothing to create.
  if (folder.empty()) return Status::Ok();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The second test catches a path that exists but is no folder, in case the library reports no
  // error for it.
  if (error || !std::filesystem::is_directory(folder)) {
    const std::string reason = error ? error.message() : "a file of that name is in the way";
    return Status::Fail(Format("Can not create the folder \"%s\" for the %s: %s.", folder.string().c_str(), what,
                               reason.c_str()));
  }
  return Status::Ok();
}

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // The path is normalised as text alone: /w/../d becomes /d without asking the file system, even
  // if w is a link. If no absolute form can be made, the path comes back as given.
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace velk
