// How the training runs on this machine: threads and the sweeps' knobs. They
// change the speed, never the results; each Workbench holds its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velk {

/// The knobs of the training sweeps, for tests and benchmarks.
struct TrainingTuning {
  /// Rows are grouped by output class while there are at most this many
  /// distinct output vectors; beyond it agreement is tested pair by pair.
  std::size_t maxOutputClasses = 256;
  /// Largest coverage bit matrix (candidates squared, in bits) the pruning
  /// passes keep; above it they recompute the coverage of removed rows.
  std::size_t coverMatrixBytes = std::size_t{2} << 30;
  /// Most inputs for which the spatial index answers the nearest
  /// conflicting row and the coverage; with more, the sweeps do. VELK-2
  /// boxes come from sorted columns whenever `indexes`.
  std::uint32_t indexMaxInputs = 64;
  /// VELK-1 takes the index only from indexBaseRows + indexRowsPerInput *
  /// inputs rows (under the city-block measure cityBlockRowsPerInput); below,
  /// the sweeps are faster (measured by bench/index_rule_bench: README,
  /// Performance). The base and the per-input figure 0: always.
  std::size_t indexBaseRows = 2000;
  std::size_t indexRowsPerInput = 100;
  /// The same per input under the city-block measure, whose byte-screened
  /// leaves make the index win sooner.
  std::size_t cityBlockRowsPerInput = 20;
  /// Most rows of a leaf of the index's trees (those screened by byte
  /// codes: codedLeafRows). With a few inputs a query's
  /// ball touches far more leaves than hold rows within it, and a leaf's
  /// rows are screened eight at a time, far cheaper than visiting inner
  /// nodes: at 8 inputs and 100,000 rows leaves of 64 to 260 rows train
  /// about a sixth faster than leaves of 32, at 16 inputs 192 beat 48 by a
  /// sixth too, and from 2 to 4 inputs it makes no difference.
  std::uint32_t indexLeafRows = 192;
  /// The same for the trees whose leaves are screened by byte codes, four
  /// rows to an instruction (VELK-1 under the city-block measure, VELK-2's
  /// boxes): larger leaves then pay, all the more as a leaf's rows stand in
  /// order of their byte sums and a query screens only the blocks whose sums
  /// can pass. At 8 inputs, leaves of up to 2,048 rows trained 100,000
  /// VELK-1 rows about 6 % faster than leaves of up to 768, and 1,000,000
  /// rows about 8 %; VELK-2 took the same time with either.
  std::uint32_t codedLeafRows = 2048;
  /// The pruning keeps lists of the cover pairs while there are at most
  /// this many per candidate (12 bytes a pair while they are built);
  /// beyond, it recounts the coverage on demand on trees that count, in
  /// memory that grows with the candidates alone.
  std::size_t coverListPairsPerRow = 128;
  /// Most points of a leaf of the trees that count the pruning's coverage.
  std::uint32_t coverageLeafRows = 32;
  /// VELK-1 classification searches the kept rows through the index from
  /// this many of them (0: always); below, it scans them.
  std::size_t classifyIndexRows = 2000;
  /// Whether the index, once built, must be faster than the scans on its
  /// first examples to stay (off: it stays; for tests).
  bool classifyIndexTrial = true;
  /// The index, the sorted columns and the sparse lists at all; off, the
  /// training takes the sweeps and the bit matrix only.
  bool indexes = true;
  /// The index's queries as code for the processor's 256-bit vector unit
  /// when it has one (same results; off: the portable code).
  bool vectorUnit = true;
};

struct TrainingOptions {
  /// Threads the training sweeps use; 0 means one per hardware thread.
  unsigned threads = 0;
  TrainingTuning tuning;
};

}  // namespace velk
