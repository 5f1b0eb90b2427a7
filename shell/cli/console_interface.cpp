// Console forms of the dialogs, boxes, viewer and progress display.
#include "shell/cli/console_interface.h"

#include <utility>

#include "shell/launcher.h"

namespace velk::cli {

// Plays the user's part on a console: dialogs are answered from a stored request, and boxes, files
// and progress become text or, after UseJson, one JSON object a line. Answer has to come before
// the command runs, because the dialogs that follow draw on the paths, texts and choice it stored.
// Every output first ends the progress line, so a report does not land in the middle of a bar. A
// message's caption alone decides whether it counts as trouble: captions not listed here do, which
// sends them to the error stream or marks them as not ok.
bool IsTroubleCaption(const std::string& caption) {
  const auto startsWith = [&caption](std::string_view prefix) { return caption.rfind(prefix, 0) == 0; };
  // Notices of the data commands say what was done, not that it failed.
  return !(caption == "Success" || caption == "VELK Resources" || caption == "System Memory Resources" ||
           caption == "Missing Values" || caption == "Input Scaling" ||
           startsWith("Training Results") || startsWith("Accuracy Results") || startsWith("Class Figures") ||
           startsWith("Cross-Validation Results"));
}

std::string DialogPath(const std::string& answer, std::string_view filter) {
  // The pattern of "Instances(*.NET)|*.net|" is "*.net": the extension is
  // ".net". A filter of several items ("...|*.net|...|*.csv;*.arff|") takes
  // an answer ending in any of its patterns as it is, and gives the first
  // pattern's extension to any other.
  std::string_view first;
  std::size_t at = 0;
  // Items alternate between label and pattern, starting with a label, so the flag flips at each
  // '|'. An item without a closing '|' is not read.
  for (bool pattern = false;; pattern = !pattern) {
    const auto bar = filter.find('|', at);
    if (bar == std::string_view::npos) break;
    std::string_view item = filter.substr(at, bar - at);
    at = bar + 1;
    while (pattern && !item.empty()) {
      const auto semicolon = item.find(';');
      const std::string_view one = item.substr(0, semicolon);
      item = semicolon == std::string_view::npos ? std::string_view() : item.substr(semicolon + 1);
      // Only patterns of the form "*" plus something can give an extension; the rest are passed
      // over.
      if (one.size() < 2 || one[0] != '*') continue;
      const std::string_view extension = one.substr(1);
      if (first.empty()) first = extension;
      // The answer must be longer than the extension, so a bare ".net" does not count as a name
      // that has one. With "*.net" first and "*.csv;*.arff" later, "iris.csv" is returned as it is
      // and "iris" becomes "iris.net".
      if (answer.size() > extension.size() &&
          std::string_view(answer).substr(answer.size() - extension.size()) == extension) {
        return answer;
      }
    }
  }
  if (first.empty()) return answer;
  return answer + std::string(first);
}

// The title's text is not shown; it only starts a fresh display. A percentage of -1 marks a bar as
// not drawn yet.
void ConsoleDisplay::ShowTitle(std::string_view) {
  line_.EndLine();
  captions_[0].clear();
  captions_[1].clear();
  percent_[0] = percent_[1] = -1;
}

void ConsoleDisplay::ShowCaption(Bar bar, std::string_view caption) {
  const int b = bar == Bar::One ? 0 : 1;
  captions_[b] = caption;
  // Forgetting the old percentage makes the next progress call draw and restart this bar's timing;
  // the other bar is untouched.
  percent_[b] = -1;
}

void ConsoleDisplay::ShowProgress(Bar bar, Colour, std::uint32_t i, std::uint32_t n) {
  // The test for zero also protects the division below.
  if (!line_.enabled() || n == 0) return;
  const int b = bar == Bar::One ? 0 : 1;
  // Counts past n are held at 100. The product is taken in 64 bits, since a count above 42,949,672
  // times 100 no longer fits in 32.
  const int percent = static_cast<int>(std::uint64_t{i > n ? n : i} * 100 / n);
  // Redraws only when the whole percentage changes: with n = 1000, steps 10 to 19 all give 1 and
  // draw once.
  if (percent == percent_[b]) return;
  // A bar is timed from its first drawing after its caption.
  if (percent_[b] < 0) start_[b] = line_.Now();
  percent_[b] = percent;
  line_.DrawBar(captions_[b].empty() ? std::string("Working") : captions_[b], i, n, start_[b]);
}

void ConsoleDisplay::ShowStatus(std::string_view) { ShowTitle({}); }

// Ends the line but keeps captions and percentages, which ShowTitle resets.
void ConsoleDisplay::ClearDisplay() { line_.EndLine(); }

void ConsoleInterface::UseJson(ResultFields fields) {
  json_ = true;
  resultFields_ = std::move(fields);
}

void ConsoleInterface::WriteJson(const JsonLine& line) {
  progress_.EndLine();
  // Flushed after each object, so a program reading the output gets every report as soon as it is
  // written.
  out_ << line.str() << "\n" << std::flush;
}

void ConsoleInterface::ReportError(const std::string& text) {
  progress_.EndLine();
  // With JSON on, errors go to the ordinary output too, told apart by "ok": false, so a reader has
  // a single stream to follow.
  if (json_) return WriteJson(JsonLine().Add("caption", "velk").Add("text", text).Add("ok", false));
  err_ << "velk: " << text << "\n" << std::flush;
}

// `fields` adds members to the JSON object only; plain output is the text exactly as given, with
// no line end added.
void ConsoleInterface::PrintReport(std::string_view caption, const std::string& text,
                                   const std::function<void(JsonLine&)>& fields) {
  progress_.EndLine();
  if (!json_) {
    out_ << text << std::flush;
    return;
  }
  JsonLine line;
  line.Add("caption", caption).Add("text", text).Add("ok", true);
  if (fields) fields(line);
  WriteJson(line);
}

void ConsoleInterface::ReportOutput(std::string_view caption, const std::string& out, const std::string& err) {
  progress_.EndLine();
  if (!json_) {
    out_ << out << std::flush;
    err_ << err << std::flush;
    return;
  }
  const auto withoutLineEnd = [](std::string text) {
    // Drops a single line end, because WriteJson ends the line itself.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  // At most two objects are written, output before errors, and an empty part gives none.
  if (!out.empty()) WriteJson(JsonLine().Add("caption", caption).Add("text", withoutLineEnd(out)).Add("ok", true));
  if (!err.empty()) {
    std::string text = withoutLineEnd(err);
    // Six is the length of "velk: "; the caption already carries that name.
    if (text.rfind("velk: ", 0) == 0) text.erase(0, 6);
    WriteJson(JsonLine().Add("caption", "velk").Add("text", text).Add("ok", false));
  }
}

// Replaces all earlier answers, so paths the previous command did not use cannot reach this one's
// dialogs.
void ConsoleInterface::Answer(const Request& request) {
  command_ = request.command;
  files_.assign(request.files.begin(), request.files.end());
  texts_ = request.texts;
  choice_ = request.choice;
}

std::optional<std::string> ConsoleInterface::ChooseFile(FileKind, std::string_view filter, const std::string&) {
  if (files_.empty()) return std::nullopt;  // no path given: the dialog is cancelled
  // Paths are used up in the order they were typed: for randomtest, the first file dialog gets
  // PATH and the second RESULTPATH.
  std::string answer = std::move(files_.front());
  files_.pop_front();
  return DialogPath(answer, filter);
}

// The answered choice is the button's index among the dialog's buttons.
void ConsoleInterface::RunChoiceDialog(const ChoiceDialog& dialog, int& field) {
  // Without a choice, or with an index outside the buttons, the field keeps its value. What is
  // stored is the button's value, not its index.
  if (choice_ && *choice_ >= 0 && static_cast<std::size_t>(*choice_) < dialog.buttons.size()) {
    field = dialog.buttons[static_cast<std::size_t>(*choice_)].value;
  }
}

// The edit dialog's texts are replaced by the answers when there are as many.
void ConsoleInterface::RunEditDialog(const EditDialog& dialog, std::vector<std::string>& texts) {
  // A differing count leaves the dialog's own texts standing, which is how a command typed without
  // its optional arguments keeps the current settings.
  if (texts_.size() != dialog.boxes.size() || texts_.size() != texts.size()) return;
  // Longer answers are cut to kMaxEditText characters.
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = texts_[i].substr(0, kMaxEditText);
}

void ConsoleInterface::RunTextDialog(const TextDialog& dialog) {
  progress_.EndLine();
  if (json_) {
    std::string text;
    for (std::string_view line : dialog.lines) {
      if (!text.empty()) text += '\n';
      text += line;
    }
    return WriteJson(JsonLine().Add("caption", dialog.caption).Add("text", text).Add("ok", true));
  }
  out_ << dialog.caption << ":";
  for (std::string_view line : dialog.lines) {
    out_ << "\n";
    // An empty line gets no indent, so no trailing blanks are printed.
    if (!line.empty()) out_ << "  " << line;
  }
  out_ << "\n";
}

void ConsoleInterface::ShowMessage(const Message& message) {
  progress_.EndLine();
  if (json_) {
    JsonLine line;
    line.Add("caption", message.caption).Add("text", message.text).Add("ok", !IsTroubleCaption(message.caption));
    // The callback is optional. It gets the command number stored by Answer and may add members
    // after the three common ones.
    if (resultFields_) resultFields_(command_, message, line);
    return WriteJson(line);
  }
  std::ostream& to = IsTroubleCaption(message.caption) ? err_ : out_;
  to << message.caption << ": " << message.text << "\n" << std::flush;
}

// No viewer is started: the path itself is the output, and without a path nothing is written.
void ConsoleInterface::OpenInViewer(const std::optional<std::string>& path) {
  progress_.EndLine();
  if (json_) {
    if (path) WriteJson(JsonLine().Add("caption", "Result File").Add("text", *path).Add("ok", true).Add("path", *path));
    return;
  }
  if (path) out_ << *path << "\n" << std::flush;
}

// Prints where the help page is instead of opening it; a page that is not found is reported as an
// error in either form.
void ConsoleInterface::OpenHelp() {
  progress_.EndLine();
  const std::optional<std::string> page = FindHelpPage();
  if (json_) {
    return WriteJson(page ? JsonLine().Add("caption", "Help").Add("text", *page).Add("ok", true).Add("path", *page)
                          : JsonLine().Add("caption", "velk").Add("text", "the help page was not found").Add("ok", false));
  }
  if (page) {
    out_ << *page << "\n";
  } else {
    err_ << "velk: the help page was not found\n";
  }
}

void ConsoleInterface::AppendHistoryItem(HistoryMenu menu, int, const std::string&) {
  // Only the number of records per menu is kept; the item's number and text are not used here.
  ++(menu == HistoryMenu::Instances ? trainingItems_ : testItems_);
}

}  // namespace velk::cli
