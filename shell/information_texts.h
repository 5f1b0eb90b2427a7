// The lines of the two information dialogs, shared by both front ends.
#pragma once

#include <array>
#include <string_view>

namespace velk {

inline constexpr std::string_view kAboutCaption = "About VELK";
inline constexpr std::array<std::string_view, 4> kAboutLines = {
    "The Velkarion project",
    "Velkarion",
    "Version 1.1",
    "Free to use, copy and change",
};

inline constexpr std::string_view kContactCaption = "Questions & Comments";
inline constexpr std::array<std::string_view, 4> kContactLines = {
    "Got any questions, suggestions, or comments to make?",
    "Just contact us!",
    "Open an issue in the project's repository,",
    "or read the help page (Help > Search for ...).",
};

}  // namespace velk
