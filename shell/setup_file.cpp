// Writing and reading the setup file, and the two switch check marks.
#include "shell/setup_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <utility>

#include "learn/measure_table.h"
#include "shell/dialog_text.h"
#include "shell/named_data_commands.h"
#include "shell/parameter_ranges.h"
#include "store/atomic_file.h"
#include "store/c_number.h"
#include "store/file_names.h"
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
bool ReadReal(SetupWords& words, double& field) {
  std::optional<std::string> word = words.Next();
  if (!word) return false;
  char* end = nullptr;
  const float value = StringToFloat(word->c_str(), &end);
  const auto n = static_cast<std::size_t>(end - word->c_str());
  if (n == 0) {
    words.PutBack(std::move(*word));
    return false;
  }
  field = static_cast<double>(value);
  if (n < word->size()) words.PutBack(word->substr(n));
  return true;
}

bool ReadInteger(SetupWords& words, int& field) {
  std::optional<std::string> word = words.Next();
  if (!word) return false;
  const std::size_t n = DecimalIntegerPrefix(*word);
  if (n == 0) {
    words.PutBack(std::move(*word));
    return false;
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
  return true;
}

// One entry: a key word, discarded unread, then its number. False at the
// end of the file; `read` counts the entries whose number was read.
template <typename Field, typename Reader>
bool ReadEntry(SetupWords& words, Field& field, Reader read, int& counted) {
  if (!words.Next()) return false;
  if (read(words, field)) ++counted;
  return true;
}

// A mode or a measure is read as its number.
template <typename Choice, typename Reader>
  requires std::is_enum_v<Choice>
bool ReadEntry(SetupWords& words, Choice& field, Reader read, int& counted) {
  int number = Number(field);
  const bool more = ReadEntry(words, number, read, counted);
  field = static_cast<Choice>(number);
  return more;
}

// "nearest" or "vote K", K from 1 to 99 (1 is the nearest instance too), as
// the fallback commands take them; false, the nearest, for anything else.
bool ReadFallbackLine(const std::string& text, std::uint32_t& votes) {
  votes = 0;
  std::istringstream words(text);
  std::string kind, count, more;
  words >> kind >> count;
  if (words >> more) return false;
  if (kind == "nearest") return count.empty();
  if (kind != "vote" || !CheckTypedValue(count, kFallbackVotesRange).empty()) return false;
  const std::uint32_t read = ParseDialogInteger(count);
  votes = read < 2 ? 0 : read;
  return true;
}

}  // namespace

std::string SetupText(const Settings& s) {
  std::string text;
  text += Format("EPSILON %f\n", s.EPSILON);
  text += Format("DELTA %f\n", s.DELTA);
  text += Format("ALPHA %f\n", s.ALPHA);
  text += Format("LEARN_MODE %d\n", Number(s.LEARN_MODE));
  text += Format("DistanceMeasure %d\n", MeasureSetupValue(s.DistanceMeasure));
  text += Format("DisplayInfo %d\n", s.DisplayInfo);
  text += Format("ShowFiles %d\n", s.ShowFiles);
  text += Format("MAX_RUNS %d\n", s.MAX_RUNS);
  return text;
}

void WriteSetup(std::ostream& out, const Settings& settings) { out << SetupText(settings); }

int ReadSetup(std::istream& in, Settings& s) {
  SetupWords words(in);
  int n = 0;
  ReadEntry(words, s.EPSILON, ReadReal, n) && ReadEntry(words, s.DELTA, ReadReal, n) &&
      ReadEntry(words, s.ALPHA, ReadReal, n) && ReadEntry(words, s.LEARN_MODE, ReadInteger, n) &&
      ReadEntry(words, s.DistanceMeasure, ReadInteger, n) && ReadEntry(words, s.DisplayInfo, ReadInteger, n) &&
      ReadEntry(words, s.ShowFiles, ReadInteger, n) && ReadEntry(words, s.MAX_RUNS, ReadInteger, n);
  return n;
}

Status SaveSetup(const std::string& path, const Settings& settings) { return SaveSetup(path, settings, BareName(path)); }

Status SaveSetup(const std::string& path, const Settings& settings, const std::string& name) {
  return SaveSetup(path, settings, name, {});
}

Status SaveSetup(const std::string& path, const Settings& settings, const std::string& name,
                 const std::vector<std::string>& ignore) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
  }
  AtomicFile file(path);
  switch (file.Open()) {
    case FileWriteFailure::None: break;
    case FileWriteFailure::NotRegular:
      return Status::Fail("Can not write setup file " + name + ": it is not a regular file.");
    case FileWriteFailure::CannotCreate:
    case FileWriteFailure::CannotWrite: return Status::Fail("Can not create setup file " + name + ".");
  }
  WriteSetup(file.stream(), settings);
  if (!ignore.empty()) file.stream() << "ignore " << IgnoreText(ignore) << "\n";
  if (settings.FallbackVotes >= 2) file.stream() << "fallback vote " << settings.FallbackVotes << "\n";
  if (!file.Finish(Status::Ok(), "setup file")) return Status::Fail("Can not write setup file " + name + ".");
  return Status::Ok();
}

SetupLoad LoadSetup(const std::string& path, Settings& settings) {
  std::vector<std::string> ignore;
  return LoadSetup(path, settings, ignore);
}

SetupLoad LoadSetup(const std::string& path, Settings& settings, std::vector<std::string>& ignore) {
  SetupLoad load;
  std::vector<std::string> ignoreRead;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    load.outcome = error && error != std::errc::no_such_file_or_directory ? SetupLoad::Outcome::CannotOpen
                                                                            : SetupLoad::Outcome::Missing;
    return load;
  }
  std::ifstream in;
  if (!OpenInputFile(in, path)) {
    load.outcome = SetupLoad::Outcome::CannotOpen;
    return load;
  }
  // Read aside: a read that fails part-way changes nothing.
  Settings read = settings;
  try {
    load.entriesRead = ReadSetup(in, read);
    // Lines after the eight: the columns to ignore and the fallback; a file
    // without a fallback line goes to the nearest instance.
    in.clear(in.rdstate() & std::ios::badbit);
    read.FallbackVotes = 0;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("ignore ", 0) == 0) ignoreRead = ParseIgnoreText(line.substr(7));
      if (line.rfind("fallback ", 0) == 0 && !ReadFallbackLine(line.substr(9), read.FallbackVotes)) {
        load.replaced.push_back("fallback " + line.substr(9) + " (now nearest)");
      }
    }
    if (in.bad()) {
      load.outcome = SetupLoad::Outcome::CannotRead;
      return load;
    }
    std::vector<std::string> replaced = ApplyParameterFallbacks(read);
    load.replaced.insert(load.replaced.begin(), replaced.begin(), replaced.end());
  } catch (const std::bad_alloc&) {
    load.outcome = SetupLoad::Outcome::CannotRead;
    return load;
  } catch (const std::ios_base::failure&) {
    load.outcome = SetupLoad::Outcome::CannotRead;
    return load;
  }
  settings = read;
  ignore = std::move(ignoreRead);
  load.outcome = SetupLoad::Outcome::Loaded;
  return load;
}

std::string ReplacedSetupValuesText(const std::string& path, const SetupLoad& load) {
  if (load.replaced.empty()) return {};
  std::string text = Format("The setup file \"%s\" held values the dialogs do not accept; they were replaced: ",
                            path.c_str());
  for (std::size_t i = 0; i < load.replaced.size(); ++i) {
    if (i > 0) text += ", ";
    text += load.replaced[i];
  }
  text += ".";
  return text;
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
