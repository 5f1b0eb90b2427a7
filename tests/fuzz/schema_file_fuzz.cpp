// Fuzzes the schema file reader: a refused file leaves the schema as it was;
// an accepted one writes and reads back the same, with its fingerprint; the
// reader never holds more than a small multiple of the input's size.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "store/schema_file.h"
#include "tests/fuzz/allocation_peak.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velk;
  DataSchema schema;
  schema.relation = "before";
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::optional<ModelFingerprint> model;
  fuzz::ResetAllocationPeak();
  const Status status = ReadSchema(in, "fuzz.schema", schema, &model);
  // What the schema holds, its vectors' slack and one line being read.
  if (fuzz::AllocationPeak() > 16 * size + 64 * 1024) fuzz::Fail("schema file: memory beyond the input's size");
  if (!status.ok()) {
    if (status.message().text.empty()) fuzz::Fail("schema file: a refusal without a message");
    if (schema.relation != "before" || !schema.inputs.empty()) fuzz::Fail("schema file: a refusal changed the schema");
    return 0;
  }
  std::ostringstream out;
  if (!WriteSchema(out, schema, model ? &*model : nullptr)) fuzz::Fail("schema file: the writer failed");
  DataSchema back;
  std::optional<ModelFingerprint> modelBack;
  std::istringstream again(out.str());
  if (!ReadSchema(again, "fuzz.schema", back, &modelBack).ok()) fuzz::Fail("schema file: what was written is refused");
  if (!(back == schema) || modelBack != model) fuzz::Fail("schema file: what was written reads back differently");
  return 0;
}
