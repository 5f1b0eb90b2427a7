// A stop asked for from another thread ends a large training soon, in
// either mode, and the training reports it as stopped, leaving the earlier
// training log as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bench/distributions.h"
#include "learn/training.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

TEST(TrainingStop, AStopFromAnotherThreadEndsALargeTrainingSoon) {
  testing::TempDir dir;
  const bench::Table table = bench::Centres(300000, 8, 3, 11);
  for (const LearnMode mode : {LearnMode::Velk1, LearnMode::Velk2}) {
    SCOPED_TRACE(Number(mode));
    Workbench wb;
    wb.table.Reshape(table.inputs, 1, static_cast<std::uint32_t>(table.rows()));
    ResetInstanceFlags(wb.table);
    for (std::uint32_t k = 0; k < wb.table.NumInstances; ++k) {
      for (std::uint32_t f = 0; f < table.inputs; ++f) wb.table.inputs(k)[f] = table.x[std::size_t{k} * table.inputs + f];
      wb.table.outputs(k)[0] = table.classes[k];
    }
    wb.settings.LEARN_MODE = mode;
    testing::WriteFile(dir.File("big.log"), "earlier log\n");
    const auto start = std::chrono::steady_clock::now();
    std::thread stopper([&wb] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      wb.stopRequested = true;
    });
    const Status status = TrainInstances(wb, dir.File("big"));
    stopper.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(status.stopped());
    EXPECT_EQ(testing::ReadFile(dir.File("big.log")), "earlier log\n");
    // Generous for a shared machine; a training that ignored the flag takes
    // far longer in VELK-2.
    EXPECT_LT(seconds, 20.0);
  }
}

}  // namespace
}  // namespace velk
