// The examples of a test or classification file parsed at once on several
// threads (store/fields_ahead.h), and the pooled threads that parse the
// pieces of any reader's file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/fields_ahead.h"
#include "store/training_options.h"

namespace velk {

/// What the fields of a text (white-space separated, as the field reader
/// splits them) hold, each field converted by ParseReal.
struct FieldsParsed {
  /// The fields that read as numbers, up to the first that does not.
  std::uint64_t numbers = 0;
  /// No field but numbers to the end.
  bool reachesTheEnd = true;
  /// The first `values` fields wanted, or nullopt when the text holds fewer
  /// or one of those is not a finite single-precision number: whatever the
  /// field-by-field reading of them would report.
  std::optional<std::vector<float>> values;
};

/// Parses `text` on up to `workers` threads, with the first `values` fields
/// as reals. The same counts and values as reading the fields one by one.
FieldsParsed ParseFieldsInParallel(std::string_view text, std::size_t values, unsigned workers);

/// Pieces on the pooled threads, as many as the training's threads.
class PooledPieces final : public PieceRunner {
 public:
  explicit PooledPieces(const TrainingOptions& options) : options_(options) {}
  unsigned threads() const override;
  void Run(std::size_t pieces, const std::function<void(std::size_t piece)>& parse) const override;

 private:
  const TrainingOptions& options_;
};

}  // namespace velk
