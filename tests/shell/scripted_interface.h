// A scripted user interface for the shell tests: answers file dialogs and
// edit dialogs from per-instance queues and records every call, in order, as
// one line of text ("Box Failure: Can not Create Instances.", "BeginBusy",
// "ShowCaption 1 Loading Instances", ...). Bar fills are only counted.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/clock.h"
#include "shell/user_interface.h"

namespace velk::testing {

class ScriptedInterface final : public UserInterface {
 public:
  // --- answers -----------------------------------------------------------
  /// The next file dialog returns `path`; nullopt cancels it. With the queue
  /// empty a dialog is cancelled.
  std::deque<std::optional<std::string>> files;
  /// The texts the next edit dialog gets on OK; with none it keeps its texts.
  std::deque<std::vector<std::string>> texts;
  /// The button the next choice dialog clicks; with none it clicks nothing.
  std::deque<int> choices;

  // --- records -----------------------------------------------------------
  std::vector<std::string> calls;
  std::vector<Message> boxes;
  std::map<MenuCheck, bool> checks;
  struct HistoryItem {
    HistoryMenu menu;
    int number;
    std::string text;
  };
  std::vector<HistoryItem> history;
  int progressCalls = 0;
  bool quit = false;

  std::optional<std::string> ChooseFile(FileKind kind, std::string_view filter,
                                        const std::string& startDirectory) override {
    calls.push_back(std::string(kind == FileKind::Open ? "Open " : "Save ") + std::string(filter) + " in '" +
                    startDirectory + "'");
    if (files.empty()) return std::nullopt;
    std::optional<std::string> answer = files.front();
    files.pop_front();
    return answer;
  }

  void RunChoiceDialog(const ChoiceDialog& dialog, int& field) override { Choice(dialog.resource, field); }
  void RunEditDialog(const EditDialog& dialog, std::vector<std::string>& texts) override {
    std::vector<std::string*> fields;
    for (std::string& t : texts) fields.push_back(&t);
    Edit(dialog.resource, fields);
  }
  void RunTextDialog(const TextDialog& dialog) override { calls.push_back(std::string(dialog.resource)); }

  /// Work that can be stopped runs with the stop already asked for, as if
  /// Stop were pressed at once.
  bool stopWork = false;
  Status RunWork(const std::function<Status()>& work, std::atomic<bool>& stop) override {
    if (stopWork) stop = true;
    return work();
  }

  void ShowMessage(const Message& message) override {
    boxes.push_back(message);
    calls.push_back("Box " + message.caption + ": " + message.text);
  }
  void BeginBusy() override { calls.push_back("BeginBusy"); }
  void EndBusy() override { calls.push_back("EndBusy"); }
  void OpenInViewer(const std::optional<std::string>& path) override {
    calls.push_back("OpenInViewer " + path.value_or("(editor)"));
  }
  void OpenHelp() override { calls.push_back("OpenHelp"); }
  void SetMenuCheck(MenuCheck item, bool checked) override {
    checks[item] = checked;
    calls.push_back(std::string(item == MenuCheck::DisplayInfo ? "Check DisplayInfo " : "Check ShowFiles ") +
                    (checked ? "on" : "off"));
  }
  void AppendHistoryItem(HistoryMenu menu, int number, const std::string& text) override {
    history.push_back({menu, number, text});
    calls.push_back("History " + std::to_string(number) + " " + text);
  }
  ProgressDisplay& display() override { return display_; }
  void Quit() override {
    quit = true;
    calls.push_back("Quit");
  }

  /// The calls recorded since the last Take(), and a fresh record after it.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(calls);
    boxes.clear();
    return taken;
  }

 private:
  void Choice(std::string_view name, int& field) {
    calls.push_back(std::string(name) + " " + std::to_string(field));
    if (choices.empty()) return;
    field = choices.front();
    choices.pop_front();
  }

  void Edit(std::string_view name, const std::vector<std::string*>& fields) {
    std::string line(name);
    for (std::string* f : fields) line += " [" + *f + "]";
    calls.push_back(line);
    if (texts.empty()) return;
    const std::vector<std::string> answer = texts.front();
    texts.pop_front();
    for (std::size_t i = 0; i < fields.size() && i < answer.size(); ++i) *fields[i] = answer[i];
  }

  class Display final : public ProgressDisplay {
   public:
    explicit Display(ScriptedInterface& owner) : owner_(owner) {}
    void ShowTitle(std::string_view title) override { Log("ShowTitle " + std::string(title)); }
    void ShowCaption(Bar bar, std::string_view caption) override {
      Log("ShowCaption " + std::to_string(static_cast<int>(bar)) + " " + std::string(caption));
    }
    void ShowProgress(Bar, Colour, std::uint32_t, std::uint32_t) override { ++owner_.progressCalls; }
    void ShowStatus(std::string_view text) override { Log("ShowStatus " + std::string(text)); }
    void ClearDisplay() override { Log("ClearDisplay"); }
    void ShowText(int, int, int, Colour, std::string_view) override {}
    void SetDisplayColour(Colour) override {}

   private:
    void Log(std::string line) { owner_.calls.push_back(std::move(line)); }
    ScriptedInterface& owner_;
  };
  Display display_{*this};
};

/// A clock that reads its queued times in turn, then keeps the last one.
class FakeClock final : public Clock {
 public:
  std::deque<std::int64_t> times;
  std::int64_t Now() override {
    if (times.empty()) return last_;
    last_ = times.front();
    times.pop_front();
    return last_;
  }

 private:
  std::int64_t last_ = 0;
};

}  // namespace velk::testing
