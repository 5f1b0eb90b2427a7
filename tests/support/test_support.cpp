// Temporary folders, file helpers, golden comparison and recording doubles.
#include "tests/support/test_support.h"

#include <fstream>
#include <random>
#include <sstream>

#ifndef VELK_SOURCE_DIR
#error "VELK_SOURCE_DIR must name the source tree"
#endif

namespace velk::testing {

// Gives the tests scratch folders, whole-file access and doubles that make calls and failures
// visible. A TempDir draws random names until create_directory reports a newly made folder, so a
// name already in use leads to another draw, and the destructor removes the folder. The file
// helpers report trouble as a test failure instead of throwing an exception of their own.
// RecordingDisplay turns calls into text lines in their order, and FullDisk makes a stream fail
// after a set number of characters.
TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    path_ = std::filesystem::temp_directory_path() / ("velk-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Passing an error code keeps a failed removal from throwing, which in a destructor would end
  // the process.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(const std::string& name) const { return (path_ / name).string(); }

void WriteFile(const std::string& path, const std::string& text) {
  // Binary mode keeps line ends as given, which byte-for-byte comparisons of texts with \n or \r\n
  // rely on.
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Records a failure and goes on, so the caller gets an empty text and the test keeps running.
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

::testing::AssertionResult SameText(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::istringstream e(expected), a(actual);
  std::string el, al;
  // getline drops the line end, so "a" and "a\n" give the same lines. The loop then reaches the
  // end of both texts without a difference, and the message after it reports the sizes instead.
  for (int line = 1;; ++line) {
    const bool he = static_cast<bool>(std::getline(e, el));
    const bool ha = static_cast<bool>(std::getline(a, al));
    if (!he && !ha) break;
    // If one text has ended and the other has not, that counts as a difference, shown as <end> on
    // the shorter side.
    if (he != ha || el != al) {
      return ::testing::AssertionFailure() << "first difference on line " << line << "\n  expected: «"
                                           << (he ? el : "<end>") << "»\n  actual:   «" << (ha ? al : "<end>")
                                           << "»";
    }
  }
  return ::testing::AssertionFailure() << "texts differ only in their line ends (expected " << expected.size()
                                       << " bytes, actual " << actual.size() << ")";
}

bool MakeUnreadable(const std::string& path, Unreadable kind) {
  // create_directory returns false when the folder already exists, so the path should be unused.
  if (kind == Unreadable::Folder) return std::filesystem::create_directory(path);
  if (!std::filesystem::exists("/proc/self/mem")) return false;
  std::filesystem::create_symlink("/proc/self/mem", path);
  return true;
}

std::string FixturePath(const std::string& relative) {
  return std::string(VELK_SOURCE_DIR) + "/tests/" + relative;
}

std::string SamplePath(const std::string& name) { return std::string(VELK_SOURCE_DIR) + "/data/" + name; }

// The tests compare these lines literally, so a change of wording or spacing here breaks their
// expected lists. The bar appears as its number and the colour by its name.
void RecordingDisplay::ShowTitle(std::string_view title) { calls.push_back("ShowTitle " + std::string(title)); }
void RecordingDisplay::ShowCaption(Bar bar, std::string_view caption) {
  calls.push_back("ShowCaption " + std::to_string(static_cast<int>(bar)) + " " + std::string(caption));
}
void RecordingDisplay::ShowProgress(Bar bar, Colour colour, std::uint32_t i, std::uint32_t n) {
  calls.push_back("ShowProgress " + std::to_string(static_cast<int>(bar)) + " " + std::string(ColourName(colour)) +
                  " " + std::to_string(i) + "/" + std::to_string(n));
}
void RecordingDisplay::ShowStatus(std::string_view text) { calls.push_back("ShowStatus " + std::string(text)); }
void RecordingDisplay::ClearDisplay() { calls.push_back("ClearDisplay"); }
void RecordingDisplay::ShowText(int x, int y, int height, Colour colour, std::string_view text) {
  calls.push_back("ShowText " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(height) + " " +
                  std::string(ColourName(colour)) + " " + std::string(text));
}
void RecordingDisplay::SetDisplayColour(Colour colour) {
  calls.push_back("SetDisplayColour " + std::string(ColourName(colour)));
}

FullDisk::int_type FullDisk::overflow(int_type c) {
  // An end-of-file argument carries no character to store; returning anything but end-of-file
  // reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // The buffer sets up no put area, so characters arrive here one at a time. With room for 30, the
  // 31st finds 30 in written and gets end-of-file, which makes the output stream set its bad
  // state.
  if (written.size() >= room_) return traits_type::eof();
  written += traits_type::to_char_type(c);
  return c;
}

}  // namespace velk::testing
