// Reading test and classification files, and the report file plumbing both
// runs share.
#include "learn/example_file.h"

#include <algorithm>
#include <new>
#include <vector>

#include "learn/examples_ahead.h"
#include "learn/parallel.h"
#include "store/input_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// What follows the count: the numbers up to the first field that is not
// one (or the end), and how many of them stand on the line of the first.
struct ValuesAfterCount {
  std::uint64_t values = 0;
  bool reachesTheEnd = true;      // nothing but numbers to the end
  std::uint64_t firstRowValues = 0;
  bool firstRowOnItsOwnLine = false;  // not on the count's line
};

// Fields of `text` that read as numbers, up to the first that does not
// (`stopped`), fields being separated by the readers' white space.
struct NumbersScanned {
  std::uint64_t values = 0;
  bool stopped = false;
};

NumbersScanned ScanNumbers(std::string_view text) {
  NumbersScanned found;
  found.stopped = !ForEachField(text, [&found](std::string_view field) {
    if (!ParseReal(field)) return false;
    ++found.values;
    return true;
  });
  return found;
}

// The numbers left in `in`, read a piece at a time and each piece cut at
// white space into one part per worker; the parts are counted on the workers
// and added up in order to the first part that stops. The same count as
// reading field by field.
NumbersScanned ScanRemainingNumbers(std::istream& in, unsigned workers) {
  constexpr std::size_t kPiece = std::size_t{1} << 22;
  std::streambuf& buffer = *in.rdbuf();
  NumbersScanned total;
  std::string piece;
  std::size_t carried = 0;  // a field cut at the end of the last piece
  for (bool atEnd = false; !atEnd;) {
    piece.resize(carried + kPiece);
    const std::streamsize got = buffer.sgetn(piece.data() + carried, static_cast<std::streamsize>(kPiece));
    atEnd = got < static_cast<std::streamsize>(kPiece);
    piece.resize(carried + static_cast<std::size_t>(got));
    std::size_t usable = piece.size();
    if (!atEnd) {
      while (usable > 0 && !IsFieldSpace(piece[usable - 1])) --usable;
    }
    // Parts end at white space, so no field is split between two of them.
    std::vector<std::size_t> cuts{0};
    for (unsigned w = 1; w < workers; ++w) {
      std::size_t cut = std::max(cuts.back(), usable * w / workers);
      while (cut < usable && !IsFieldSpace(piece[cut])) ++cut;
      cuts.push_back(cut);
    }
    cuts.push_back(usable);
    std::vector<NumbersScanned> parts(cuts.size() - 1);
    const std::string_view text(piece);
    ParallelBlocks(
        parts.size(), workers,
        [&](std::size_t k, unsigned) { parts[k] = ScanNumbers(text.substr(cuts[k], cuts[k + 1] - cuts[k])); },
        [](std::size_t) {});
    for (const NumbersScanned& part : parts) {
      total.values += part.values;
      if (part.stopped) {
        total.stopped = true;
        return total;
      }
    }
    // What is left is the start of a field: it is read whole with the next
    // piece.
    piece.erase(0, usable);
    carried = piece.size();
  }
  return total;
}

ValuesAfterCount ScanValues(std::istream& in, unsigned workers) {
  FieldReader scan(in);  // its line 1 is the rest of the count's line
  ValuesAfterCount found;
  long firstRowLine = 0;
  while (const std::optional<std::string> field = scan.NextField()) {
    if (!ParseReal(*field)) {
      found.reachesTheEnd = false;
      break;
    }
    ++found.values;
    if (firstRowLine == 0) firstRowLine = scan.line();
    if (scan.line() == firstRowLine) {
      ++found.firstRowValues;
    } else if (workers > 1) {
      // Past the first row only the count matters: the rest is counted on
      // the workers.
      const NumbersScanned rest = ScanRemainingNumbers(in, workers);
      found.values += rest.values;
      found.reachesTheEnd = !rest.stopped;
      break;
    }
  }
  found.firstRowOnItsOwnLine = firstRowLine > 1;
  return found;
}

// The numbers on the line of the first field of `text` (the rest of the
// count's line being its line 1), up to the first field that is not one, as
// the field-by-field scan counts them.
void CountFirstRow(std::string_view text, ValuesAfterCount& found) {
  std::size_t at = 0;
  bool ownLine = false;
  for (; at < text.size() && IsFieldSpace(text[at]); ++at) {
    if (text[at] == '\n') ownLine = true;
  }
  while (at < text.size()) {
    const std::size_t begin = at;
    while (at < text.size() && !IsFieldSpace(text[at])) ++at;
    if (!ParseReal(text.substr(begin, at - begin))) return;
    // The row's line is that of its first number.
    if (found.firstRowValues++ == 0) found.firstRowOnItsOwnLine = ownLine;
    for (; at < text.size() && IsFieldSpace(text[at]); ++at) {
      if (text[at] == '\n') return;
    }
  }
}

// Counts the values of the `rest` bytes of `in` from `start`, read whole and
// parsed on the workers, keeping the first `values` in `examples` when they
// all are examples' values; false when there is no memory for them.
bool ScanWhole(std::istream& in, std::streampos start, std::streamoff rest, std::uint64_t values, unsigned workers,
               ValuesAfterCount& found, std::vector<float>& examples) {
  try {
    std::string text(static_cast<std::size_t>(rest), '\0');
    text.resize(static_cast<std::size_t>(in.rdbuf()->sgetn(text.data(), rest)));
    PiecesParsed parsed = ParseFieldsInPieces(text, static_cast<std::size_t>(values), PiecesOnThreads(workers));
    found = ValuesAfterCount{};
    found.values = parsed.numbers;
    found.reachesTheEnd = parsed.reachesTheEnd;
    CountFirstRow(text, found);
    // With every value of the examples read, the stream is not read again.
    if (parsed.leading.size() == values) examples = std::move(parsed.leading);
    return true;
  } catch (const std::bad_alloc&) {
    in.rdbuf()->pubseekpos(start, std::ios::in);  // checked with the count's end
    return false;
  }
}

std::string Counted(std::uint64_t n, const char* one, const char* many) {
  return Format("%llu %s", static_cast<unsigned long long>(n), n == 1 ? one : many);
}

// "5 (4 inputs, 1 output)" or, for a classification file, "4 (its inputs)".
std::string ExampleShape(std::uint32_t numInputs, std::uint32_t numOutputs, bool withOutputs) {
  if (!withOutputs) return Format("%u (its inputs)", numInputs);
  return Format("%u (%s, %s)", numInputs + numOutputs, Counted(numInputs, "input", "inputs").c_str(),
                Counted(numOutputs, "output", "outputs").c_str());
}

}  // namespace

Status ExampleReader::ReadCount(std::uint32_t& count) {
  const std::string kind(kind_);
  if (!reader_.NextField()) {
    return Status::Fail(Format("The %s \"%s\" ends before its number of examples.", kind.c_str(), fileName_.c_str()));
  }
  switch (reader_.NextUnsigned(count)) {
    case FieldReader::Result::Ok: return Status::Ok();
    case FieldReader::Result::End:
      return Status::Fail(Format("The %s \"%s\" ends before its number of examples.", kind.c_str(), fileName_.c_str()));
    case FieldReader::Result::NotANumber:
    case FieldReader::Result::NotFinite: break;  // not given for counts
  }
  return Status::Fail(Format("The %s \"%s\" holds \"%s\" on line %ld where its number of examples should be.",
                             kind.c_str(), fileName_.c_str(), reader_.field().c_str(), reader_.line()));
}

Status ExampleReader::ReadExample(std::uint32_t example, std::uint32_t count, double* values, std::uint32_t numValues) {
  if (nextAhead_ + numValues <= ahead_.size()) {
    std::copy_n(ahead_.data() + nextAhead_, numValues, values);
    nextAhead_ += numValues;
    return Status::Ok();
  }
  for (std::uint32_t k = 0; k < numValues; ++k) {
    float value = 0.0f;
    switch (reader_.NextReal(value)) {
      case FieldReader::Result::Ok: values[k] = value; continue;
      case FieldReader::Result::End:
        return Status::Fail(Format("The %s \"%s\" ends in example %u of %u.", std::string(kind_).c_str(),
                                   fileName_.c_str(), example, count));
      case FieldReader::Result::NotANumber:
        return Status::Fail(Format("The %s \"%s\" holds \"%s\" in example %u (line %ld), which is not a number.",
                                   std::string(kind_).c_str(), fileName_.c_str(), reader_.field().c_str(), example,
                                   reader_.line()));
      case FieldReader::Result::NotFinite:
        return Status::Fail(Format("The %s \"%s\" holds \"%s\" in example %u (line %ld), which is not a finite "
                                   "single-precision number.",
                                   std::string(kind_).c_str(), fileName_.c_str(), reader_.shownField().c_str(),
                                   example, reader_.line()));
    }
  }
  return Status::Ok();
}

Status ExampleReader::CheckShape(std::uint32_t count, std::uint32_t numInputs, std::uint32_t numOutputs,
                                 unsigned workers) {
  std::streambuf& buffer = *in_.rdbuf();
  const std::streampos start = buffer.pubseekoff(0, std::ios::cur, std::ios::in);
  if (start == std::streampos(-1)) return Status::Ok();
  const bool withOutputs = kind_ == "test file";
  const std::uint64_t width = std::uint64_t{numInputs} + (withOutputs ? numOutputs : 0);
  // How much is left decides how the values are counted: a few KiB on one
  // thread, up to kMostReadWhole read whole, more a piece at a time.
  const std::streampos end = buffer.pubseekoff(0, std::ios::end, std::ios::in);
  const std::streamoff rest = end == std::streampos(-1) ? -1 : end - start;
  if (buffer.pubseekpos(start, std::ios::in) != start) {
    return CannotRead(kind_, fileName_);
  }
  const bool small = rest >= 0 && static_cast<std::size_t>(rest) < ParallelReadingFrom();
  const bool whole = workers > 1 && !small && rest >= 0 && static_cast<std::size_t>(rest) <= kMostReadWhole;
  ValuesAfterCount found;
  if (!whole || !ScanWhole(in_, start, rest, count * width, workers, found, ahead_)) {
    found = ScanValues(in_, small ? 1 : workers);
  }
  if (buffer.pubseekpos(start, std::ios::in) != start) {
    return CannotRead(kind_, fileName_);
  }
  const std::string kind(kind_);
  const std::string table = ExampleShape(numInputs, numOutputs, withOutputs);
  if (found.firstRowOnItsOwnLine && width > 0 && found.firstRowValues > width && found.firstRowValues % width != 0) {
    return Status::Fail(Format("The %s \"%s\" holds rows of %llu values, but an example of the table has %s.",
                               kind.c_str(), fileName_.c_str(), static_cast<unsigned long long>(found.firstRowValues),
                               table.c_str()));
  }
  if (found.reachesTheEnd && found.values > std::uint64_t{count} * width) {
    if (count > 0 && found.values % count == 0) {
      return Status::Fail(Format("The %s \"%s\" holds %s of %llu values, but an example of the table has %s.",
                                 kind.c_str(), fileName_.c_str(), Counted(count, "example", "examples").c_str(),
                                 static_cast<unsigned long long>(found.values / count), table.c_str()));
    }
    return Status::Fail(Format("The %s \"%s\" holds %llu values after its count, more than its %s of %s take.",
                               kind.c_str(), fileName_.c_str(), static_cast<unsigned long long>(found.values),
                               Counted(count, "example", "examples").c_str(), table.c_str()));
  }
  return Status::Ok();
}

Status OpenExampleFile(std::ifstream& in, const std::string& fileName, std::string_view kind) {
  if (!OpenInputFile(in, fileName)) return Status::Fail(Format("Can not open the %s \"%s\".", std::string(kind).c_str(), fileName.c_str()));
  return Status::Ok();
}

Status CreateReport(AtomicFile& report) { return report.Begin("report"); }

Status CloseReport(AtomicFile& report, Status status) { return report.Finish(std::move(status), "report"); }

Status WriteReport(std::ostream& out, const std::string& fileName, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) return Status::Fail(Format("Can not write the report \"%s\".", fileName.c_str()));
  return Status::Ok();
}

Status FinishReport(std::ostream& out, const std::string& fileName) {
  out.flush();
  if (!out) return Status::Fail(Format("Can not write the report \"%s\".", fileName.c_str()));
  return Status::Ok();
}

}  // namespace velk
