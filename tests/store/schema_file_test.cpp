// The schema file reader: as strict as the data readers, bound to its model
// by the last line, and never reading a line past the longest it writes.
#include "store/schema_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>

namespace velk {
namespace {

const std::string kHead =
    "velkarion schema 1\nrelation \"r\"\nscaling minmax\noutputs index\nclass nominal \"class\" 2\n"
    "value \"x\"\nvalue \"y\"\n";
const std::string kInputs = "inputs 2\nnumeric \"a\" 0 1\nnominal \"c\" 2\nvalue \"red\"\nvalue \"blue\"\n";

Status Read(const std::string& text, DataSchema& schema, std::optional<ModelFingerprint>* model = nullptr) {
  std::istringstream in(text);
  return ReadSchema(in, "s.schema", schema, model);
}

TEST(SchemaFile, TakesWhatItWritesWithTheModelsFingerprint) {
  DataSchema schema;
  ASSERT_TRUE(Read(kHead + kInputs, schema).ok());
  ModelFingerprint model;
  // The 8 is the length of the text in bytes, its newline included.
  model.Add("1 2 1 1\n", 8);
  std::ostringstream out;
  ASSERT_TRUE(WriteSchema(out, schema, &model));
  // The writer has to give back the text that was read, byte for byte, and add one model line.
  // Both constants must therefore stay in the writer's own form.
  EXPECT_EQ(out.str(), kHead + kInputs + "model " + FingerprintText(model) + "\n");
  DataSchema back;
  std::optional<ModelFingerprint> read;
  ASSERT_TRUE(Read(out.str(), back, &read).ok());
  EXPECT_EQ(back, schema);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, model);
  // Without the line (a schema of an earlier version) there is no fingerprint.
  ASSERT_TRUE(Read(kHead + kInputs + "\n", back, &read).ok());
  // The optional still held the fingerprint of the read before, so the reader has to clear it when
  // the line is absent. The extra empty line at the end is accepted.
  EXPECT_FALSE(read.has_value());
}

TEST(SchemaFile, RefusesWhatTheDataReadersRefuse) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"duplicate_input", kHead + "inputs 2\nnumeric \"a\" 0 1\nnumeric \"a\" 0 1\n",
       "The schema file \"s.schema\" names the input \"a\" twice on line 10."},
      {"input_named_like_the_class", kHead + "inputs 1\nnumeric \"class\" 0 1\n",
       "The schema file \"s.schema\" names the input \"class\" like the class on line 9."},
      {"duplicate_class_value",
       "velkarion schema 1\nrelation \"r\"\nscaling minmax\noutputs index\nclass nominal \"class\" 2\nvalue "
       "\"x\"\nvalue \"x\"\ninputs 0\n",
       "The schema file \"s.schema\" holds the value \"x\" of \"class\" twice on line 7."},
      {"duplicate_input_value", kHead + "inputs 1\nnominal \"c\" 2\nvalue \"red\"\nvalue \"red\"\n",
       "The schema file \"s.schema\" holds the value \"red\" of \"c\" twice on line 11."},
      {"nul_in_a_name", kHead + "inputs 1\nnumeric \"a" + std::string(1, '\0') + "b\" 0 1\n",
       "The schema file \"s.schema\" holds a NUL character on line 9."},
      {"trailing_garbage", kHead + kInputs + "numeric \"z\" 0 1\n",
       "The schema file \"s.schema\" holds more than a schema on line 13."},
      {"two_fingerprints", kHead + kInputs + "model fnv1a64 1 0123456789abcdef\nmodel fnv1a64 1 0123456789abcdef\n",
       "The schema file \"s.schema\" holds more than a schema on line 14."},
      {"damaged_fingerprint", kHead + kInputs + "model fnv1a64 1 0123\n",
       "The schema file \"s.schema\" does not hold the fingerprint of a model on line 13."},
      {"more_after_the_fingerprint", kHead + kInputs + "model fnv1a64 1 0123456789abcdef x\n",
       "The schema file \"s.schema\" holds more than the fingerprint of a model on line 13."},
      {"inputs_short", kHead + "inputs 3\nnumeric \"a\" 0 1\n", "The schema file \"s.schema\" ends early on line 10."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSchema schema;
    // A mark that must survive: a refused read leaves the caller's schema unchanged.
    schema.relation = "kept";
    const Status status = Read(c.text, schema);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message().text, c.message);
    EXPECT_EQ(schema.relation, "kept");
  }
}

// An endless run of one byte, counting what was taken.
class Endless final : public std::streambuf {
 public:
  // The read position starts at the end of the block, so the first read already goes through
  // underflow and is counted.
  explicit Endless(char byte) : byte_(byte) { setg(block_, block_ + sizeof block_, block_ + sizeof block_); }
  std::size_t taken = 0;

 protected:
  // Refills the whole block and never reports an end, so only the reader's own limit can stop the
  // reading.
  int_type underflow() override {
    std::fill(std::begin(block_), std::end(block_), byte_);
    // Counts whole blocks of 4096, so taken can exceed what the reader consumed by almost one
    // block.
    taken += sizeof block_;
    setg(block_, block_, block_ + sizeof block_);
    // The conversion keeps a char of negative value from being mistaken for the end of the file.
    return traits_type::to_int_type(byte_);
  }

 private:
  char byte_;
  char block_[4096];
};

TEST(SchemaFile, RefusesAnEndlessLineEarly) {
  struct Case {
    const char* name;
    std::string before;
    char byte;
  };
  // A file of NULs, a header line that never ends, a quoted name that never ends.
  const Case cases[] = {{"nul", "", '\0'}, {"header", "", 'v'}, {"name", kHead + "inputs 1\nnumeric \"", 'a'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Endless endless(c.byte);
    // The text before, then the endless bytes.
    std::stringbuf head(c.before);
    // Joins two buffers without a read area of its own, so each character goes through the two
    // overrides below. The first buffer is used until it reports its end, then the second.
    struct Joined final : std::streambuf {
      std::streambuf* first;
      std::streambuf* second;
      // Peeks with sgetc, which does not advance; the same character has to be there for the next
      // read.
      int_type underflow() override {
        const int_type c = first->sgetc();
        return traits_type::eq_int_type(c, traits_type::eof()) ? second->sgetc() : c;
      }
      // Takes the character with sbumpc. The inherited uflow would step through a read area, which
      // this buffer does not have.
      int_type uflow() override {
        const int_type c = first->sbumpc();
        return traits_type::eq_int_type(c, traits_type::eof()) ? second->sbumpc() : c;
      }
    } joined;
    joined.first = &head;
    joined.second = &endless;
    std::istream in(&joined);
    DataSchema schema;
    const Status status = ReadSchema(in, "s.schema", schema);
    ASSERT_FALSE(status.ok());
    // Bounds what was taken, not only the outcome: a reader that collected the endless line first
    // would go far past it. The 8192 leaves room for two whole blocks of Endless.
    EXPECT_LE(endless.taken, 2 * kMaxNamedFieldText + 64 + 8192);
  }
}

}  // namespace
}  // namespace velk
