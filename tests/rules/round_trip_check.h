// The check that rows imported from an extracted rule file are the boxes of
// the active rows that were written, changed only as the text changes them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "store/instance_table.h"
#include "store/settings.h"
#include "store/text_format.h"

namespace velk::testing {

/// Row `first` + i of `read` must be the i-th active row of `written`: each
/// bounded feature's bounds through "%f" and back, an unbounded one exactly
/// UnboundedRadius around 0; one output value through "%7.5f" and single
/// precision; several outputs 1 where the written one is non-zero, else 0.
/// `read` must hold no row past them.
inline void ExpectImportedBoxes(const InstanceTable& written, const InstanceTable& read, std::size_t first) {
  ASSERT_EQ(read.NumInputs, written.NumInputs);
  ASSERT_EQ(read.NumOutputs, written.NumOutputs);
  std::size_t k = first;
  for (std::size_t w = 0; w < written.NumInstances; ++w) {
    if (!written.active(w)) continue;
    SCOPED_TRACE("row " + std::to_string(w) + " read back as row " + std::to_string(k));
    ASSERT_LT(k, read.NumInstances);
    EXPECT_EQ(read.active(k), 1);
    for (std::uint32_t j = 0; j < written.NumInputs; ++j) {
      const double input = written.inputs(w)[j], radius = written.radii(w)[j];
      if (!(radius < UnboundedRadius)) {
        EXPECT_EQ(read.inputs(k)[j], 0.0) << "feature " << j;
        EXPECT_EQ(read.radii(k)[j], UnboundedRadius) << "feature " << j;
        continue;
      }
      const double low = std::stod(Format("%f", input - radius));
      const double high = std::stod(Format("%f", input + radius));
      const double centre = (low + high) * 0.5;
      EXPECT_EQ(read.inputs(k)[j], centre) << "feature " << j;
      EXPECT_EQ(read.radii(k)[j], std::fabs(high - centre)) << "feature " << j;
    }
    for (std::uint32_t j = 0; j < written.NumOutputs; ++j) {
      const double output = written.outputs(w)[j];
      const double expected = written.NumOutputs == 1 ? static_cast<float>(std::stod(Format("%7.5f", output)))
                                                      : (output != 0.0 ? 1.0 : 0.0);
      EXPECT_EQ(read.outputs(k)[j], expected) << "output " << j;
    }
    ++k;
  }
  EXPECT_EQ(read.NumInstances, k);
}

}  // namespace velk::testing
