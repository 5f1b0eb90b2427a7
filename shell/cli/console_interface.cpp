// Console forms of the dialogs, boxes, viewer and progress display.
#include "shell/cli/console_interface.h"

#include <utility>

#include "shell/information_texts.h"
#include "shell/launcher.h"

namespace velk::cli {

bool IsTroubleCaption(const std::string& caption) {
  const auto startsWith = [&caption](std::string_view prefix) { return caption.rfind(prefix, 0) == 0; };
  return !(caption == "Success" || caption == "VELK Resources" || caption == "System Memory Resources" ||
           startsWith("Training Results") || startsWith("Accuracy Results"));
}

std::string DialogPath(const std::string& answer, std::string_view filter) {
  // The pattern of "Instances(*.NET)|*.net|" is "*.net": the extension is ".net".
  const auto bar = filter.find('|');
  std::string_view pattern = bar == std::string_view::npos ? std::string_view() : filter.substr(bar + 1);
  if (const auto end = pattern.find('|'); end != std::string_view::npos) pattern = pattern.substr(0, end);
  if (pattern.size() < 2 || pattern[0] != '*') return answer;
  const std::string_view extension = pattern.substr(1);
  if (answer.size() > extension.size() &&
      std::string_view(answer).substr(answer.size() - extension.size()) == extension) {
    return answer;
  }
  return answer + std::string(extension);
}

void ConsoleDisplay::EndLine() {
  if (lineOpen_) err_ << "\r\033[K" << std::flush;
  lineOpen_ = false;
}

void ConsoleDisplay::ShowTitle(std::string_view) {
  EndLine();
  captions_[0].clear();
  captions_[1].clear();
  percent_[0] = percent_[1] = -1;
}

void ConsoleDisplay::ShowCaption(Bar bar, std::string_view caption) {
  const int b = bar == Bar::One ? 0 : 1;
  captions_[b] = caption;
  percent_[b] = -1;
}

void ConsoleDisplay::ShowProgress(Bar bar, Colour, std::uint32_t i, std::uint32_t n) {
  if (!enabled_ || n == 0) return;
  const int b = bar == Bar::One ? 0 : 1;
  const int percent = static_cast<int>(std::uint64_t{i > n ? n : i} * 100 / n);
  if (percent == percent_[b]) return;
  percent_[b] = percent;
  constexpr int kWidth = 30;
  const int filled = percent * kWidth / 100;
  err_ << "\r\033[K" << (captions_[b].empty() ? std::string("Working") : captions_[b]) << " ["
       << std::string(static_cast<std::size_t>(filled), '#') << std::string(static_cast<std::size_t>(kWidth - filled), '.')
       << "] " << percent << "%" << std::flush;
  lineOpen_ = true;
}

void ConsoleDisplay::ShowStatus(std::string_view) { ShowTitle({}); }

void ConsoleDisplay::ClearDisplay() { EndLine(); }

void ConsoleInterface::UseJson(ResultFields fields) {
  json_ = true;
  resultFields_ = std::move(fields);
}

void ConsoleInterface::WriteJson(const JsonLine& line) {
  display_.EndLine();
  out_ << line.str() << "\n" << std::flush;
}

void ConsoleInterface::ReportError(const std::string& text) {
  display_.EndLine();
  if (json_) return WriteJson(JsonLine().Add("caption", "velk").Add("text", text).Add("ok", false));
  err_ << "velk: " << text << "\n" << std::flush;
}

void ConsoleInterface::Answer(const Request& request) {
  command_ = request.command;
  files_.assign(request.files.begin(), request.files.end());
  texts_ = request.texts;
  choice_ = request.choice;
}

std::optional<std::string> ConsoleInterface::ChooseFile(FileKind, std::string_view filter, const std::string&) {
  if (files_.empty()) return std::nullopt;  // no path given: the dialog is cancelled
  std::string answer = std::move(files_.front());
  files_.pop_front();
  return DialogPath(answer, filter);
}

void ConsoleInterface::RunDistanceMeasureDialog(int& distanceMeasure) {
  if (choice_) distanceMeasure = *choice_;
}

void ConsoleInterface::RunLearnModeDialog(int& learnMode) {
  if (choice_) learnMode = *choice_;
}

template <std::size_t N>
void ConsoleInterface::FillTexts(std::string* (&texts)[N]) {
  if (texts_.size() != N) return;
  for (std::size_t i = 0; i < N; ++i) *texts[i] = texts_[i];
}

void ConsoleInterface::RunLearningParametersDialog(std::string& alpha, std::string& delta, std::string& epsilon) {
  std::string* texts[] = {&alpha, &delta, &epsilon};
  FillTexts(texts);
}

void ConsoleInterface::RunRandomTestDialog(std::string& partitionStart, std::string& partitionEnd,
                                           std::string& partitionStep) {
  std::string* texts[] = {&partitionStart, &partitionEnd, &partitionStep};
  FillTexts(texts);
}

void ConsoleInterface::RunBatchParameterDialog(std::string& maxRuns) {
  std::string* texts[] = {&maxRuns};
  FillTexts(texts);
}

void ConsoleInterface::RunAboutDialog() {
  display_.EndLine();
  out_ << kAboutCaption << ":";
  for (std::string_view line : kAboutLines) out_ << "\n  " << line;
  out_ << "\n";
}

void ConsoleInterface::RunContactDialog() {
  display_.EndLine();
  out_ << kContactCaption << ":";
  for (std::string_view line : kContactLines) out_ << "\n  " << line;
  out_ << "\n";
}

void ConsoleInterface::ShowMessage(const Message& message) {
  display_.EndLine();
  if (json_) {
    JsonLine line;
    line.Add("caption", message.caption).Add("text", message.text).Add("ok", !IsTroubleCaption(message.caption));
    if (resultFields_) resultFields_(command_, message, line);
    return WriteJson(line);
  }
  std::ostream& to = IsTroubleCaption(message.caption) ? err_ : out_;
  to << message.caption << ": " << message.text << "\n" << std::flush;
}

void ConsoleInterface::OpenInViewer(const std::optional<std::string>& path) {
  display_.EndLine();
  if (json_) {
    if (path) WriteJson(JsonLine().Add("caption", "Result File").Add("text", *path).Add("ok", true).Add("path", *path));
    return;
  }
  if (path) out_ << *path << "\n" << std::flush;
}

void ConsoleInterface::OpenHelp() {
  display_.EndLine();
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
  ++(menu == HistoryMenu::Instances ? trainingItems_ : testItems_);
}

}  // namespace velk::cli
