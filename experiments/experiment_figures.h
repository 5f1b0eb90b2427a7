// The figures an experiment returns beside the files it writes: per run the
// accuracy, the instances kept by training, the examples tested and the
// errors; per size the runs and their average.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velk {

/// One train-and-test run of a random test.
struct RunFigures {
  double accuracy = 0.0;       ///< percent, as the report's "Run k Accuracy" line shows it
  std::uint32_t kept = 0;      ///< instances active after training
  std::uint32_t tested = 0;    ///< examples of the test part
  std::uint32_t errors = 0;    ///< wrong predictions among them
};

/// Every run of one training-set size.
struct PartitionSizeFigures {
  std::uint32_t partitionSize = 0;  ///< percent of the pool drawn for training
  std::vector<RunFigures> runs;
  double averageAccuracy = 0.0;     ///< the size table's value: sum over MAX_RUNS, 0 with no runs
};

/// The sizes of a random test in the order they ran; a test that stops
/// early holds the sizes it finished.
struct RandomTestFigures {
  std::vector<PartitionSizeFigures> sizes;
};

/// One data set of a batch list, loaded, trained and saved.
struct BatchDataSetFigures {
  std::string name;               ///< as the list names it
  std::uint32_t instances = 0;    ///< rows loaded
  std::uint32_t kept = 0;         ///< instances active after training
};

/// The data sets of a batch in list order; a batch that stops early holds
/// those it saved.
struct BatchFigures {
  std::vector<BatchDataSetFigures> dataSets;
};

}  // namespace velk
