// Shared helpers of the test programs: a scoped temporary folder, whole-file
// reads and writes, a golden comparison that names the first differing line,
// and recording doubles of the display and the notice sink.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <streambuf>
#include <string>
#include <vector>

#include "store/progress_display.h"
#include "store/workbench.h"

namespace velk::testing {

/// A fresh folder under the system's temporary folder, removed with its
/// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// path()/name as a string.
  std::string File(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

/// Passes when the texts are equal; otherwise names the first differing line.
::testing::AssertionResult SameText(const std::string& expected, const std::string& actual);

/// Ways a data file can exist and still not be readable.
enum class Unreadable { Folder, ReadError };

/// Makes `path` unreadable in the given way: a folder bearing the name, or a
/// link to /proc/self/mem, whose first page gives an I/O error part-way
/// through a read. False when the system has no /proc/self/mem (skip then).
bool MakeUnreadable(const std::string& path, Unreadable kind);

/// Path of a fixture under tests/<subsystem>/data/.
std::string FixturePath(const std::string& relative);
/// Path of a file of the bundled samples in data/.
std::string SamplePath(const std::string& name);

/// Records every display call as one line of text, e.g.
/// "ShowProgress 1 green 3/10" or "ShowCaption 2 Instance Storage Savings".
class RecordingDisplay final : public ProgressDisplay {
 public:
  void ShowTitle(std::string_view title) override;
  void ShowCaption(Bar bar, std::string_view caption) override;
  void ShowProgress(Bar bar, Colour colour, std::uint32_t i, std::uint32_t n) override;
  void ShowStatus(std::string_view text) override;
  void ClearDisplay() override;
  void ShowText(int x, int y, int height, Colour colour, std::string_view text) override;
  void SetDisplayColour(Colour colour) override;

  std::vector<std::string> calls;
};

/// A stream buffer that takes `room` characters and then refuses, like a
/// full disk; `written` holds what it took.
class FullDisk final : public std::streambuf {
 public:
  explicit FullDisk(std::size_t room) : room_(room) {}
  std::string written;

 protected:
  int_type overflow(int_type c) override;

 private:
  std::size_t room_;
};

/// Keeps every notice it is given.
class RecordingNotices final : public NoticeSink {
 public:
  void Notice(const Message& message) override { notices.push_back(message); }
  std::vector<Message> notices;
};

}  // namespace velk::testing
