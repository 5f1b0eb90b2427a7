// Fuzzes the ARFF reader and its conversion into the table (the checks of
// named_data_fuzz.h).
#include <cstddef>
#include <cstdint>

#include "store/arff_reader.h"
#include "store/named_data_writer.h"
#include "tests/fuzz/named_data_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velk::fuzz::CheckNamedReader(data, size, "fuzz.arff", velk::ReadArffFile, velk::WriteArff, "arff file");
  return 0;
}
