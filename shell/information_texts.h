// The two information dialogs, "About VELK ..." and "Questions and
// Comments ...", as both front ends show them.
#pragma once

#include <array>
#include <string_view>

#include "shell/dialog_description.h"

namespace velk {

inline constexpr std::array<std::string_view, 4> kAboutLines = {
    "The Velkarion developers",
    "Velkarion",
    "Version 1.1",
    "Free to use, copy and share, with its source",
};

// The two questions lines, then a gap, the four address lines, e-mail and web.
inline constexpr std::array<std::string_view, 9> kContactLines = {
    "Got any questions, suggestions, or comments to make?",
    "Just contact us!",
    "",
    "The Velkarion developers",
    "through the project's issue tracker",
    "no postal address:",
    "we answer every issue there",
    "E-mail: see the project page",
    "Web: the project page and its README",
};

inline constexpr TextDialog kAboutDialog{"AboutBox", "About VELK", kAboutLines, "Velkarion"};
inline constexpr TextDialog kContactDialog{"ContactUs", "Questions & Comments", kContactLines, ""};

}  // namespace velk
