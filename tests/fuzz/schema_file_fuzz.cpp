// Fuzzes the schema file reader: a refused file leaves the schema as it was;
// an accepted one writes and reads back the same.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "store/schema_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velk;
  DataSchema schema;
  schema.relation = "before";
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const Status status = ReadSchema(in, "fuzz.schema", schema);
  if (!status.ok()) {
    if (status.message().text.empty()) fuzz::Fail("schema file: a refusal without a message");
    if (schema.relation != "before" || !schema.inputs.empty()) fuzz::Fail("schema file: a refusal changed the schema");
    return 0;
  }
  std::ostringstream out;
  if (!WriteSchema(out, schema)) fuzz::Fail("schema file: the writer failed");
  DataSchema back;
  std::istringstream again(out.str());
  if (!ReadSchema(again, "fuzz.schema", back).ok()) fuzz::Fail("schema file: what was written is refused");
  if (!(back == schema)) fuzz::Fail("schema file: what was written reads back differently");
  return 0;
}
