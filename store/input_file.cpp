// Opening regular files only.
#include "store/input_file.h"

#include <filesystem>

namespace velk {

bool OpenInputFile(std::ifstream& in, const std::string& path) {
  std::error_code error;
  // The error_code overload returns false for a missing path instead of throwing. Checking before
  // opening matters because opening a pipe can itself block.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  in.open(path);
  return in.is_open() && static_cast<bool>(in);
}

}  // namespace velk
