// Finding velk from the running program's own path.
#include "shell/velk_executable.h"

#include <filesystem>

namespace velk {

std::string VelkExecutable() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "velk";
  if (self.filename() == "velk") return self.string();
  // The window's build and install put velk in its own folder or beside it.
  for (const std::filesystem::path& candidate : {self.parent_path() / "velk", self.parent_path() / ".." / "cli" / "velk"}) {
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
  }
  return "velk";
}

}  // namespace velk
