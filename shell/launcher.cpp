// posix_spawnp over an argument vector, and finding the help page.
#include "shell/launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

// Starts the result viewer or the help page as a separate process. OpenInViewer gets its argument
// vector from ViewerCommand, OpenHelpPage builds one around the page FindHelpPage returns, and
// both end in LaunchProgram. The result tells whether the program could be started, not how it
// ended.
extern char** environ;

namespace velk {
namespace {

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  if (!text) return words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

}  // namespace

std::vector<std::string> ViewerCommand(const std::optional<std::string>& path, const char* visual,
                                       const char* editor) {
  std::vector<std::string> argv = Words(visual);
  // A variable that is unset or holds only blanks gives no words, so the next choice takes over.
  // "code -w" gives two words, and the path becomes the third.
  if (argv.empty()) argv = Words(editor);
  if (argv.empty()) {
    if (!path) return {};
    argv.push_back("xdg-open");
  }
  if (path) argv.push_back(*path);
  return argv;
}

bool LaunchProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers refer to the strings in argv, which outlive the call. The cast only meets the
  // signature of posix_spawnp, which does not change them.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // posix_spawnp finds the end of the arguments by this null pointer.
  args.push_back(nullptr);
  // The program gets the signals this process leaves to its signal thread.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return false;
  // The viewer outlives the command; a waiting thread keeps it from staying a zombie.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool OpenInViewer(const std::optional<std::string>& path) {
  return LaunchProgram(ViewerCommand(path, std::getenv("VISUAL"), std::getenv("EDITOR")));
}

std::optional<std::string> FindHelpPage() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  // A build tree keeps the executables a few folders below the sources.
  fs::path dir = exe.parent_path();
  for (int level = 0; level < 5 && !dir.empty(); ++level, dir = dir.parent_path()) {
    for (const char* relative : {"docs/help.html", "share/velkarion/help.html"}) {
      const fs::path candidate = dir / relative;
      if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
    }
    // The root folder is its own parent, so going on would search it again.
    if (dir == dir.parent_path()) break;
  }
  return std::nullopt;
}

bool OpenHelpPage() {
  const std::optional<std::string> page = FindHelpPage();
  if (!page) return false;
  return LaunchProgram({"xdg-open", *page});
}

}  // namespace velk
