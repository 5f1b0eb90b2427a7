// Base names and extensions: a chosen file's path loses its last extension
// once, and every operation gets that base path and opens it with its own
// fixed extension appended. The two halves of that rule live here.
#pragma once

#include <string>
#include <string_view>

namespace velk {

/// `base` followed by `extension` (".net", ".sav", ...).
std::string WithExtension(std::string_view base, std::string_view extension);

/// `path` without the last extension of its file name: dots in folder names
/// and earlier dots of the file name stay, and a leading '.' of the file name
/// is no extension ("data/MY.DATA/iris.data.net" gives "data/MY.DATA/iris.data").
std::string WithoutExtension(std::string_view path);

/// The file part of a base path: what titles, messages and history show.
std::string BareName(std::string_view basePath);

/// The folder part of a path, ending in '/', or empty when it has none.
std::string DirectoryOf(std::string_view path);

}  // namespace velk
