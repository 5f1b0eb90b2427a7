// Opening regular files only.
#include "store/input_file.h"

#include <filesystem>
#include <ios>

#include "store/text_format.h"

namespace velk {

// Opens regular files for reading and turns refusals into Status messages. ReadInputFile opens the
// stream through OpenInputFile, then runs the caller's reader inside ReadOrCannotRead. That relies
// on ReadWasRefused, which catches only std::ios_base::failure; other exceptions reach the caller.
bool OpenInputFile(std::ifstream& in, const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  in.open(path);
  return in.is_open() && static_cast<bool>(in);
}

Status CannotRead(std::string_view what, const std::string& path) {
  // A string_view need not end in a null character, so it is copied into a string for %s.
  return Status::Fail(Format("Can not read the %s \"%s\".", std::string(what).c_str(), path.c_str()));
}

bool ReadWasRefused(const std::function<void()>& read) {
  try {
    read();
    return false;
  } catch (const std::ios_base::failure&) {
    return true;
  }
}

Status ReadOrCannotRead(std::string_view what, const std::string& path, const std::function<Status()>& read) {
  Status status = Status::Ok();
  // When `read` throws, `status` was never assigned and still says Ok, so it must not be returned.
  if (ReadWasRefused([&] { status = read(); })) return CannotRead(what, path);
  return status;
}

Status ReadInputFile(const std::string& path, std::string_view what, const std::function<Status(std::istream&)>& read) {
  std::ifstream in;
  if (!OpenInputFile(in, path)) {
    return Status::Fail(Format("Can not open the %s \"%s\".", std::string(what).c_str(), path.c_str()));
  }
  return ReadOrCannotRead(what, path, [&] { return read(in); });
}

}  // namespace velk
