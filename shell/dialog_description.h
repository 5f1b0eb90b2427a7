// The dialogs of the commands as data: choose one of some buttons, edit some
// values, or show some lines of text. Each front end renders the three kinds.
#pragma once

#include <span>
#include <string_view>
#include <variant>

namespace velk {

struct ChoiceButton {
  int control;            ///< control number (1001..)
  std::string_view text;  ///< button text
  int value;              ///< what a click stores in the field
};

/// Radio buttons in one group box over OK. A click stores its value in the
/// field at once; on opening the button of the field's value is checked,
/// the last one for any other value.
struct ChoiceDialog {
  std::string_view resource;  ///< "DMBox"
  std::string_view caption;
  std::string_view group;
  std::span<const ChoiceButton> buttons;

  const ChoiceButton& CheckedFor(int field) const {
    for (const ChoiceButton& b : buttons) {
      if (b.value == field) return b;
    }
    return buttons.back();
  }
};

struct EditBox {
  int control;             ///< control number of the edit box (1003..)
  std::string_view group;  ///< title of the group box around it
};

/// Edit boxes down the left, OK on the right: the texts go in on opening and
/// come back, at most kMaxEditText characters each, on OK.
struct EditDialog {
  std::string_view resource;
  std::string_view caption;
  std::span<const EditBox> boxes;
};

inline constexpr int kMaxEditText = 255;

/// Lines of text over OK; an empty line is a gap, `emphasised` the line
/// shown large.
struct TextDialog {
  std::string_view resource;
  std::string_view caption;
  std::span<const std::string_view> lines;
  std::string_view emphasised;
};

/// The dialog a command opens, if any.
using CommandDialog = std::variant<std::monostate, const ChoiceDialog*, const EditDialog*, const TextDialog*>;

}  // namespace velk
