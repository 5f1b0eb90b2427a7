// The main menu built from the command registry: the popups in order, each
// with the rows placed in it. The history items of "Instances" and "Test"
// follow the two separators that end them.
#include "shell/menu.h"

#include "shell/command_registry.h"

namespace velk {
namespace {

struct PopupPlace {
  std::string_view text;
  bool collectsHistory;
};

constexpr PopupPlace kPopups[] = {{"File", false},  {"Instances", true},  {"Test", true}, {"Batch", false},
                                  {"Rules", false}, {"Data", false}, {"Parameters", false}, {"Help", false}};

MenuEntry Item(const Command& c) {
  MenuEntry e;
  e.text = std::string(c.menu.text);
  e.command = c.number;
  e.checkable = c.menu.checkable;
  return e;
}

MenuEntry Separator() {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Separator;
  return e;
}

MenuEntry Popup(std::string_view text) {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Popup;
  e.text = std::string(text);
  return e;
}

// A sub-popup stands where its first item's row stands.
std::vector<MenuEntry> PopupEntries(std::string_view popup) {
  std::vector<MenuEntry> entries;
  for (const Command& c : Commands()) {
    if (c.menu.popup != popup) continue;
    if (c.menu.submenu.empty()) {
      entries.push_back(Item(c));
      continue;
    }
    if (entries.empty() || entries.back().kind != MenuEntry::Kind::Popup || entries.back().text != c.menu.submenu) {
      entries.push_back(Popup(c.menu.submenu));
    }
    entries.back().entries.push_back(Item(c));
  }
  return entries;
}

std::vector<MenuEntry> BuildMainMenu() {
  std::vector<MenuEntry> menu;
  for (const PopupPlace& place : kPopups) {
    MenuEntry popup = Popup(place.text);
    popup.entries = PopupEntries(place.text);
    if (place.collectsHistory) {
      popup.entries.push_back(Separator());
      popup.entries.push_back(Separator());
    }
    menu.push_back(std::move(popup));
  }
  return menu;
}

}  // namespace

const std::vector<MenuEntry>& MainMenu() {
  static const std::vector<MenuEntry> menu = BuildMainMenu();
  return menu;
}

}  // namespace velk
