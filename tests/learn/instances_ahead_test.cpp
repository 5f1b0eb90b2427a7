// Instance files whose values are read whole and parsed on threads give the
// table and the messages of the field-by-field reading: good layouts, a row
// allocation that fails, and every kind of refusal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "learn/examples_ahead.h"
#include "store/instance_file.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

// The status, the shape and every value and flag a read leaves.
std::string Read(const std::string& text, const InstanceValuesAhead& ahead, long failAfter) {
  Workbench wb;
  // Has to come before the read: the limit acts on the row allocation that ReadInstanceFile makes
  // while it shapes the table.
  wb.rowAllocation.FailAfter(failAfter);
  std::istringstream in(text);
  const Status status = ReadInstanceFile(wb, in, "x.net", ahead);
  const InstanceTable& t = wb.table;
  std::ostringstream out;
  out << (status.ok() ? "ok" : status.message().text) << '\n' << t.NumInputs << ' ' << t.NumOutputs << ' '
      << t.NumInstances << '\n';
  for (const double v : t.inputValues) out << v << ' ';
  for (const double v : t.outputValues) out << v << ' ';
  for (const double v : t.radiusValues) out << v << ' ';
  // The casts print each flag as a number even where it is stored in a character type, which a
  // stream would write as a raw byte.
  for (std::uint32_t k = 0; k < t.NumInstances; ++k) out << int{t.active(k)} << int{t.processed(k)};
  return out.str();
}

TEST(InstanceValuesOnThreads, GiveWhatTheFieldByFieldReadingGives) {
  std::string many = "preamble 7 #\nInputs 3 Outputs 2\nInstances 40\n";
  // Row 5, for example, is "5.37 -1e-3\t7 2 1": three inputs, then two outputs, with a tab among
  // the spaces and an exponent among plain decimals.
  for (int k = 0; k < 40; ++k) many += std::to_string(k) + ".37" + " -1e-3\t7 " + std::to_string(k % 3) + " 1\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"many rows", many},
      {"rows across lines", "#\nInputs 2 Outputs 1\nInstances 3\n0.1\n2 1 -3\n4e1 0 .5 5. 1\n"},
      {"text after the rows", "#\nInputs 1 Outputs 1\nInstances 2\n1 0 2 1 trailing words\n"},
      {"no rows", "#\nInputs 2 Outputs 1\nInstances 0\n"},
      {"ends early", "#\nInputs 2 Outputs 1\nInstances 3\n0.1 2 1\n-3 4e1 0\n.5 5.\n"},
      {"not a number", "#\nInputs 2 Outputs 1\nInstances 2\n0.1 2 1\n-3 x 0\n"},
      {"not finite", "#\nInputs 2 Outputs 1\nInstances 2\n0.1 2 1\n-3 4 Infinity\n"},
      {"beyond single precision", "#\nInputs 2 Outputs 1\nInstances 1\n-3.5e38 2 1\n"},
      {"bad count", "# Inputs two Outputs 1 Instances 1"},
  };
  const std::size_t usual = ParallelReadingFrom();
  // The setting outlives this test, so the usual value is kept above and put back at the end. At 0
  // even texts of a few bytes are long enough for the threads.
  SetParallelReadingFrom(0);
  for (const auto& c : cases) {
    for (const long failAfter : {-1L, 0L, 7L}) {
      SCOPED_TRACE(std::string(c.name) + ", allocation failing after " + std::to_string(failAfter));
      // The empty reader is the reference. Every Read starts from a new Workbench, so a refused or
      // half-finished read cannot colour the next one.
      const std::string alone = Read(c.text, {}, failAfter);
      EXPECT_EQ(Read(c.text, InstanceValuesOnThreads(3), failAfter), alone);
      EXPECT_EQ(Read(c.text, InstanceValuesOnThreads(1), failAfter), alone);
    }
  }
  // Reached after mismatches too, as EXPECT_EQ records a failure and goes on.
  SetParallelReadingFrom(usual);
}

}  // namespace
}  // namespace velk
