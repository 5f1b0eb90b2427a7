// A model of the workbench trained from arrays in memory rather than files:
// the table `create` would build from an instance file of the same rows,
// trained as `train` trains it, classified as `test` classifies, saved and
// loaded as the model file and its schema. The Python package wraps it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/data_schema.h"
#include "store/workbench.h"

namespace velk {

class KeptRows;

/// A read-only view of a matrix of reals as NumPy lays one out: element
/// (r, c) at data[r * rowStep + c * columnStep] (steps in elements).
template <typename Real>
struct MatrixView {
  const Real* data = nullptr;
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::ptrdiff_t rowStep = 0;
  std::ptrdiff_t columnStep = 1;
  Real at(std::size_t r, std::size_t c) const {
    return data[static_cast<std::ptrdiff_t>(r) * rowStep + static_cast<std::ptrdiff_t>(c) * columnStep];
  }
};

/// The learning settings a model is trained and classified with.
struct ModelSettings {
  LearnMode mode = LearnMode::Velk1;
  Metric measure = Metric::CityBlock;
  double alpha = 1.0;
  double delta = 0.05;
  double epsilon = 0.001;
  std::uint32_t votes = 0;  ///< outside every neighbourhood: 0 the nearest row, K a vote of the K nearest
};

/// Refused input or a failed operation; what() is the message to show.
class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A model file or its schema that could not be written.
class FileError : public ModelError {
 public:
  using ModelError::ModelError;
};

/// One classified example: the table row whose outputs are the prediction
/// (none: unclassified) and its confidence factor.
struct Classified {
  std::int64_t row = -1;
  double confidence = 0.0;
};

class ArrayModel {
 public:
  ArrayModel();
  ~ArrayModel();
  ArrayModel(const ArrayModel&) = delete;
  ArrayModel& operator=(const ArrayModel&) = delete;

  /// Replaces the table with the rows of `inputs` and the one output of each
  /// in `outputs` — every value through single precision, as the instance
  /// file reader takes it, radii 0, every row active — and trains it with
  /// `settings` on `threads` threads (0: every processor). A value beyond the
  /// single range is refused, naming its row and column (from 0).
  template <typename Real>
  void Fit(const MatrixView<Real>& inputs, const std::vector<double>& outputs, const ModelSettings& settings,
           unsigned threads);

  /// Classifies every row of `examples` (through single precision, as the
  /// test file reader takes them) on `threads` threads into `out`.
  template <typename Real>
  void Classify(const MatrixView<Real>& examples, unsigned threads, Classified* out) const;

  /// Asks a Fit or Classify running on another thread to end at its next
  /// step; it then throws ModelError. Ignored when neither runs.
  void RequestStop();

  /// The classification settings (mode, measure, delta, fallback) of a loaded model.
  void SetSettings(const ModelSettings& settings);
  ModelSettings CurrentSettings() const;

  /// Writes base.sav (the active rows) and base.schema (the names and the
  /// labels) as the window's Save does; FileError when either fails.
  void Save(const std::string& base, const DataSchema& schema);
  /// Replaces the model with base.sav and, when there, base.schema (which
  /// must fit the model). LEARN_MODE comes from the file.
  void Load(const std::string& base);
  /// The schema loaded with the model, if any.
  const std::optional<DataSchema>& LoadedSchema() const { return wb_->named.schema; }

  /// The named rule file's text of the active rows (VELK-2 only).
  std::string NamedRules(const DataSchema& schema) const;

  const InstanceTable& table() const { return wb_->table; }
  /// Puts a whole table in place (pickling's way back), every flag as given.
  void SetTable(InstanceTable table, const ModelSettings& settings);

 private:
  void Trained();
  std::unique_ptr<Workbench> wb_;
  // The kept rows as the classification copies them, made once for the
  // thread count in `keptWorkers_`, rebuilt when it changes.
  mutable std::unique_ptr<KeptRows> kept_;
  mutable unsigned keptWorkers_ = 0;
  mutable std::mutex keptMutex_;
  // The workbench a Fit trains (null between fits) and the stop asked of a
  // Classify, under stopMutex_.
  std::mutex stopMutex_;
  Workbench* training_ = nullptr;
  mutable std::atomic<bool> stopClassifying_{false};
};

/// Processors this process may use (the threads "0" stands for).
unsigned AvailableProcessors();

}  // namespace velk
