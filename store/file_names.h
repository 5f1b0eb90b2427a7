// Base names and extensions: every operation gets a path without extension
// and opens that path with its own fixed extension appended.
#pragma once

#include <string>
#include <string_view>

namespace velk {

/// `base` followed by `extension` (".net", ".sav", ...).
std::string WithExtension(std::string_view base, std::string_view extension);

/// The file part of a base path: what titles, messages and history show.
std::string BareName(std::string_view basePath);

/// The folder part of a path, ending in '/', or empty when it has none.
std::string DirectoryOf(std::string_view path);

}  // namespace velk
