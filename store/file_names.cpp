// Joining base names with extensions and taking paths apart.
#include "store/file_names.h"

namespace velk {

std::string WithExtension(std::string_view base, std::string_view extension) {
  std::string path(base);
  path += extension;
  return path;
}

std::string WithoutExtension(std::string_view path) {
  // BareName and DirectoryOf split at this same last slash, so joining their results gives the
  // path back: "a/b" yields "a/" and "b".
  const auto slash = path.find_last_of('/');
  const std::size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
  const auto dot = path.find_last_of('.');
  // A dot at or before fileStart belongs to a folder or leads the name. In "my.d/iris" the dot is
  // at 2 and fileStart is 5, so the path is returned unchanged.
  if (dot == std::string_view::npos || dot <= fileStart) return std::string(path);
  return std::string(path.substr(0, dot));
}

std::string BareName(std::string_view basePath) {
  const auto slash = basePath.find_last_of('/');
  return std::string(slash == std::string_view::npos ? basePath : basePath.substr(slash + 1));
}

std::string DirectoryOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace velk
