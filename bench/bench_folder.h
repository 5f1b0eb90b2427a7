// A bench run's own folder for the files it writes: made by mkdtemp under
// the system's temporary folder, so that two runs at the same time never
// share one, and removed with everything in it at the end of the run. A
// folder the caller names (a bench's --keep FOLDER) is made if need be and
// kept.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace velk::bench {

class BenchFolder {
 public:
  /// A new folder PREFIX.XXXXXX under the temporary folder, or `keep` when
  /// that is not empty. Exits with a message when it can not be made.
  explicit BenchFolder(const std::string& prefix, const std::string& keep = "") : kept_(!keep.empty()) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (kept_) {
      path_ = keep;
      fs::create_directories(path_, error);
    } else {
      std::string name = (fs::temp_directory_path(error) / (prefix + ".XXXXXX")).string();
      std::vector<char> buffer(name.begin(), name.end());
      buffer.push_back('\0');
      if (mkdtemp(buffer.data()) == nullptr) error = std::error_code(errno, std::generic_category());
      path_ = buffer.data();
    }
    if (error) {
      std::fprintf(stderr, "cannot make the folder %s: %s\n", path_.string().c_str(), error.message().c_str());
      std::exit(2);
    }
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!kept_) std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool kept() const { return kept_; }

 private:
  std::filesystem::path path_;
  bool kept_;
};

}  // namespace velk::bench
