// Reading the tuning grid file, each value checked as the dialogs check it.
#include "shell/tuning_grid_file.h"

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "experiments/tuning_words.h"
#include "shell/dialog_text.h"
#include "shell/parameter_ranges.h"
#include "store/input_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Turns a text of parameter lines into lists of values to try, all or nothing. Each line is split
// into a name and its values, checked for count and repeats, then handled by its name: words for
// mode and measure, votes for fallback, ranged reals for the rest. Results gather in a copy of the
// caller's grid, which replaces the original only after the last line has passed.
constexpr std::size_t kMaxGridLine = 4096;
constexpr std::size_t kMaxGridValues = 64;

Status Refuse(const std::string& path, std::size_t line, const std::string& why) {
  return Status::Fail(Format("The tuning grid \"%s\" %s on line %zu.", path.c_str(), why.c_str(), line));
}

}  // namespace

Status ReadTuningGrid(const std::string& path, TuningGrid& grid) {
  std::ifstream in;
  if (!OpenInputFile(in, path)) return Status::Fail(Format("Can not read the tuning grid \"%s\".", path.c_str()));
  // Starting from the caller's values lets an unnamed parameter keep them, and an early return
  // leaves `grid` as it was.
  TuningGrid read = grid;
  std::set<std::string> seen;
  std::string text;
  std::size_t number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (text.size() > kMaxGridLine) return Refuse(path, number, "holds a line too long");
    if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::string name;
    // Blank and comment-only lines end here, already counted, so reported numbers match the file.
    if (!(words >> name)) continue;
    std::vector<std::string> values;
    for (std::string v; words >> v;) values.push_back(v);
    if (values.empty()) return Refuse(path, number, "gives no value for " + name);
    if (values.size() > kMaxGridValues) return Refuse(path, number, Format("gives more than %zu values", kMaxGridValues));
    if (!seen.insert(name).second) return Refuse(path, number, "names " + name + " twice");
    if (name == "mode" || name == "measure") {
      std::vector<LearnMode> modes;
      std::vector<Metric> measures;
      for (const std::string& v : values) {
        LearnMode mode{};
        Metric measure{};
        // One loop serves both names: only the matching variable is parsed, and the list filled
        // from the other is dropped below.
        if (!(name == "mode" ? ParseModeWord(v, mode) : ParseMeasureWord(v, measure))) {
          return Refuse(path, number, "holds '" + v + "', which is no " + name);
        }
        modes.push_back(mode);
        measures.push_back(measure);
      }
      if (name == "mode") {
        read.modes = modes;
      } else {
        read.measures = measures;
      }
      continue;
    }
    if (name == "fallback") {
      std::vector<std::uint32_t> fallbacks;
      for (const std::string& v : values) {
        std::uint32_t votes = 0;
        if (!ParseFallbackWord(v, votes)) {
          return Refuse(path, number, "holds '" + v + "', which is neither nearest nor vote2 to vote99");
        }
        fallbacks.push_back(votes);
      }
      read.fallbacks = fallbacks;
      continue;
    }
    const ValueRange* range = name == "alpha" ? &kAlphaRange
                              : name == "delta" ? &kDeltaRange
                              : name == "epsilon" ? &kEpsilonRange
                                                  : nullptr;
    if (range == nullptr) {
      return Refuse(path, number, "names '" + name + "', which is none of mode, measure, alpha, delta, epsilon, fallback");
    }
    std::vector<double> reals;
    for (const std::string& v : values) {
      // An empty reason means the value is accepted, so only checked text is converted.
      if (const std::string why = CheckTypedValue(v, *range); !why.empty()) {
        return Refuse(path, number, "gives " + name + " that " + why);
      }
      reals.push_back(ParseDialogReal(v));
    }
    (name == "alpha" ? read.alphas : name == "delta" ? read.deltas : read.epsilons) = reals;
  }
  // getline ends the loop at the end of the file and on a read error alike; without this test a
  // partly read file would pass as whole.
  if (in.bad()) return Status::Fail(Format("Can not read the tuning grid \"%s\".", path.c_str()));
  grid = std::move(read);
  return Status::Ok();
}

}  // namespace velk
