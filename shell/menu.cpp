// The main menu's popups and items with their command numbers. The history
// items of "Instances" and "Test" follow the two separators that end them.
#include "shell/menu.h"

namespace velk {
namespace {

MenuEntry Item(std::string text, int command, bool checkable = false) {
  MenuEntry e;
  e.text = std::move(text);
  e.command = command;
  e.checkable = checkable;
  return e;
}

MenuEntry Separator() {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Separator;
  return e;
}

MenuEntry Popup(std::string text, std::vector<MenuEntry> entries) {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Popup;
  e.text = std::move(text);
  e.entries = std::move(entries);
  return e;
}

std::vector<MenuEntry> BuildMainMenu() {
  return {
      Popup("File", {Item("Edit", 40024), Item("Exit", 40002)}),
      Popup("Instances", {Item("Create", 40012), Item("Load", 40003), Item("Save", 40004),
                          Item("Train", 40005), Separator(), Separator()}),
      Popup("Test", {Item("Check Accuracy", 40006), Item("Classify", 40007), Separator(), Separator()}),
      Popup("Batch", {Item("Random Testing", 40013), Item("Training", 40026)}),
      Popup("Rules", {Item("Extract", 40008), Item("Import", 40021)}),
      Popup("Parameters",
            {Item("Learning", 40010), Item("Num. Batch Runs", 40014), Item("Learn Mode", 40009),
             Item("Distance Measure", 40019), Item("Display Info", 40020, true),
             Item("Show Files", 40025, true),
             Popup("Setup", {Item("Load", 40022), Item("Save", 40023)}), Item("Resources", 40017)}),
      Popup("Help", {Item("Search for ...", 40015), Item("Memory Resources", 40016),
                     Item("Questions and Comments ...", 40018), Item("About VELK ...", 40001)}),
  };
}

}  // namespace

const std::vector<MenuEntry>& MainMenu() {
  static const std::vector<MenuEntry> menu = BuildMainMenu();
  return menu;
}

}  // namespace velk
