// Writing and reading the setup file, and the two switch check marks.
#include "shell/setup_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

#include "learn/measure_table.h"
#include "shell/dialog_text.h"
#include "store/c_number.h"
#include "store/input_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The setup file as a stream of blank-separated words. A number is taken
// from the front of a word; what is left of the word (all of it when no
// number stands there) is read as the next word, as a formatted read that
// stops where the number ends would leave it.
class SetupWords {
 public:
  explicit SetupWords(std::istream& in) : in_(in) {}

  std::optional<std::string> Next() {
    if (!pending_.empty()) return std::exchange(pending_, std::string());
    std::string word;
    if (in_ >> word) return word;
    return std::nullopt;
  }

  void PutBack(std::string rest) { pending_ = std::move(rest); }

 private:
  std::istream& in_;
  std::string pending_;
};

// A real as "%f" reads it into a float: the longest prefix of the word that
// strtof takes in the "C" locale (so "inf" and "nan", which the writer
// produces for such values, read back too).
void ReadReal(SetupWords& words, double& field) {
  std::optional<std::string> word = words.Next();
  if (!word) return;
  char* end = nullptr;
  const float value = StringToFloat(word->c_str(), &end);
  const auto n = static_cast<std::size_t>(end - word->c_str());
  if (n == 0) {
    words.PutBack(std::move(*word));
    return;
  }
  field = static_cast<double>(value);
  if (n < word->size()) words.PutBack(word->substr(n));
}

void ReadInteger(SetupWords& words, int& field) {
  std::optional<std::string> word = words.Next();
  if (!word) return;
  const std::size_t n = DecimalIntegerPrefix(*word);
  if (n == 0) {
    words.PutBack(std::move(*word));
    return;
  }
  // Values beyond int are held at its limits rather than overflowing.
  long long value = 0;
  std::size_t i = ((*word)[0] == '+' || (*word)[0] == '-') ? 1 : 0;
  for (; i < n; ++i) {
    value = value * 10 + ((*word)[i] - '0');
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max() + 1LL;
  }
  if ((*word)[0] == '-') value = -value;
  if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) value = std::numeric_limits<int>::min();
  field = static_cast<int>(value);
  if (n < word->size()) words.PutBack(word->substr(n));
}

// One entry: a key word, discarded unread, then its number.
template <typename Field, typename Reader>
bool ReadEntry(SetupWords& words, Field& field, Reader read) {
  if (!words.Next()) return false;
  read(words, field);
  return true;
}

}  // namespace

std::string SetupText(const Settings& s) {
  std::string text;
  text += Format("EPSILON %f\n", s.EPSILON);
  text += Format("DELTA %f\n", s.DELTA);
  text += Format("ALPHA %f\n", s.ALPHA);
  text += Format("LEARN_MODE %d\n", s.LEARN_MODE);
  text += Format("DistanceMeasure %d\n", MeasureSetupValue(s.DistanceMeasure));
  text += Format("DisplayInfo %d\n", s.DisplayInfo);
  text += Format("ShowFiles %d\n", s.ShowFiles);
  text += Format("MAX_RUNS %d\n", s.MAX_RUNS);
  return text;
}

void WriteSetup(std::ostream& out, const Settings& settings) { out << SetupText(settings); }

void ReadSetup(std::istream& in, Settings& s) {
  SetupWords words(in);
  ReadEntry(words, s.EPSILON, ReadReal) && ReadEntry(words, s.DELTA, ReadReal) &&
      ReadEntry(words, s.ALPHA, ReadReal) && ReadEntry(words, s.LEARN_MODE, ReadInteger) &&
      ReadEntry(words, s.DistanceMeasure, ReadInteger) && ReadEntry(words, s.DisplayInfo, ReadInteger) &&
      ReadEntry(words, s.ShowFiles, ReadInteger) && ReadEntry(words, s.MAX_RUNS, ReadInteger);
}

bool SaveSetup(const std::string& path, const Settings& settings) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
  }
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  if (!out) return false;
  WriteSetup(out, settings);
  out.flush();
  return static_cast<bool>(out);
}

bool LoadSetup(const std::string& path, Settings& settings) {
  std::ifstream in;
  if (!OpenInputFile(in, path)) return false;
  ReadSetup(in, settings);
  return true;
}

int SetMenuCheck(UserInterface& ui, MenuCheck item, int flag) {
  ui.SetMenuCheck(item, flag == 0);
  return flag == 0 ? 1 : 0;
}

void UpdateSettingMarks(UserInterface& ui, const Settings& settings) {
  SetMenuCheck(ui, MenuCheck::DisplayInfo, settings.DisplayInfo == 0 ? 1 : 0);
  SetMenuCheck(ui, MenuCheck::ShowFiles, settings.ShowFiles == 0 ? 1 : 0);
}

}  // namespace velk
