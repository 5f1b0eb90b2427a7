// The instance file read in pieces on the pooled threads against the reading
// field by field on one: the same table, the same refusal, whatever cuts the
// pieces make.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "learn/examples_ahead.h"
#include "store/instance_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The text of a file of `rows` examples of 3 inputs and 1 output, `line`
// ending each, the count as given.
std::string File(const std::string& count, std::uint32_t rows, const char* line = "\n") {
  std::string text = "a preamble 12 3\n#\nInputs 3 Outputs 1\nInstances " + count + line;
  for (std::uint32_t k = 0; k < rows; ++k) {
    AppendFormat(text, "%.9g %u -%u.25e-3 %u%s", 0.1 * k, k, k % 17, k % 3, line);
  }
  return text;
}

// The file of 300 rows with `field` in place of value `at`.
std::string With(std::size_t at, const std::string& field) {
  std::string text = File("300", 300);
  std::size_t begin = text.find("Instances 300") + 14;
  for (std::size_t k = 0; k < at; ++k) begin = text.find_first_of(" \n", begin) + 1;
  return text.replace(begin, text.find_first_of(" \n", begin) - begin, field);
}

// `text` with its count replaced by `count`.
std::string Declaring(const std::string& count, std::string text) {
  const std::size_t at = text.find("Instances ") + 10;
  return text.replace(at, text.find('\n', at) - at, count);
}

std::string Bits(const std::vector<double>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
}

TEST(InstanceFileOnThreads, ReadsAndRefusesAsOneThreadDoes) {
  const std::string longFields = [] {
    std::string text = "#\nInputs 3 Outputs 1\nInstances 40\n";
    for (int k = 0; k < 160; ++k) text += "0." + std::string(200 + k, '3') + "1 ";
    return text;
  }();
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"well formed", File("300", 300)},
      {"crlf line ends", File("300", 300, "\r\n")},
      {"all on one line", File("300", 300, " ")},
      {"text after the examples", File("300", 300) + "that is all\n"},
      {"fewer declared than held", File("250", 300)},
      {"a word late", With(1150, "x7")},
      {"a word, then more values than declared", Declaring("250", With(500, "x7"))},
      {"a word first", With(0, "x7")},
      {"beyond single precision late", With(1000, "1e39")},
      {"a nan late", With(1197, "nan")},
      {"the last value missing", File("300", 300).substr(0, File("300", 300).size() - 3)},
      {"too few examples", File("301", 300)},
      {"long numbers across the cuts", longFields},
      {"no examples", File("0", 0)},
  };
  const std::size_t usualFrom = ParallelReadingFrom();
  const std::size_t usualPiece = InstancePieceBytes();
  SetParallelReadingFrom(0);
  for (const std::size_t piece : {usualPiece, std::size_t{1000}, std::size_t{7}}) {
    SetInstancePieceBytes(piece);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + Format(", pieces of %zu bytes", piece));
      std::string runs[2];
      for (int threaded = 0; threaded < 2; ++threaded) {
        Workbench wb;
        wb.training.threads = 7;
        const PooledPieces pieces(wb.training);
        if (threaded) wb.pieceRunner = &pieces;
        std::istringstream in(c.text);
        const Status status = ReadInstanceFile(wb, in, "t.net");
        runs[threaded] = (status.ok() ? "ok" : status.message().text) +
                         Format("\n%u %u %u\n", wb.table.NumInputs, wb.table.NumOutputs, wb.table.NumInstances) +
                         Bits(wb.table.inputValues) + Bits(wb.table.outputValues);
      }
      EXPECT_EQ(runs[1], runs[0]);
    }
  }
  SetInstancePieceBytes(usualPiece);
  SetParallelReadingFrom(usualFrom);
}

}  // namespace
}  // namespace velk
