// The workbench's table, training, classification and model files, driven
// from arrays.
#include "array_model.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <sstream>
#include <streambuf>

#include "learn/available_cpus.h"
#include "learn/kept_rows.h"
#include "learn/parallel.h"
#include "learn/training.h"
#include "rules/named_rule_extraction.h"
#include "store/capacity.h"
#include "store/model_file.h"
#include "store/named_instances.h"
#include "store/text_format.h"

namespace velk {
namespace {

// The training log goes nowhere: its removals are the model's own rows.
class DiscardBuffer : public std::streambuf {
 protected:
  // Returns a value other than end-of-file for each character, so the stream never enters a failed
  // state; RunTraining tests its stream after writing the log and would report a failed one as a
  // training failure.
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Turns a status that is not ok into a ModelError carrying its text, so a failed store or learn
// call leaves the calling method at that point.
void Check(const Status& status) {
  if (!status.ok()) throw ModelError(status.message().text);
}

// The value a file's text of x would give the table: x through single
// precision. False for a value that is not finite there.
template <typename Real>
bool SingleValue(Real x, double& value) {
  // Rounding happens here: a double 0.1 comes back as about 0.100000001490116. The result is
  // stored even when the function returns false, so callers must test the return value before
  // relying on it.
  const float f = static_cast<float>(x);
  value = static_cast<double>(f);
  return std::isfinite(f);
}

// Examples classified by one thread at a time: few, as an example's cost
// varies with how soon an instance contains it.
constexpr std::size_t kExamplesPerTask = 16;

}  // namespace

ArrayModel::ArrayModel() : wb_(std::make_unique<Workbench>()) {}
ArrayModel::~ArrayModel() = default;

unsigned AvailableProcessors() { return AvailableCpus(); }

void ArrayModel::SetSettings(const ModelSettings& s) {
  velk::Settings& w = wb_->settings;
  w.LEARN_MODE = s.mode;
  w.DistanceMeasure = s.measure;
  w.ALPHA = s.alpha;
  w.DELTA = s.delta;
  w.EPSILON = s.epsilon;
  // One vote is stored like none: 0 and 1 both become 0, and CurrentSettings then reports 0, while
  // 2 and above are kept as given.
  w.FallbackVotes = s.votes < 2 ? 0 : s.votes;
  w.RulesImported = 0;
  w.InstancesBeforeImport = 0;
  // The kept rows were built under the earlier settings, so they are dropped here and the next
  // Classify builds them again.
  std::lock_guard lock(keptMutex_);
  kept_.reset();
}

ModelSettings ArrayModel::CurrentSettings() const {
  const velk::Settings& w = wb_->settings;
  return ModelSettings{w.LEARN_MODE, w.DistanceMeasure, w.ALPHA, w.DELTA, w.EPSILON, w.FallbackVotes};
}

// Fills and trains a separate workbench. A refused shape or value throws before the swap, and a
// failed training is swapped back, so in both cases the earlier table and settings remain.
template <typename Real>
void ArrayModel::Fit(const MatrixView<Real>& inputs, const std::vector<double>& outputs, const ModelSettings& settings,
                     unsigned threads) {
  // Tested before the counts are narrowed to 32 bits below.
  if (inputs.rows > kInstanceCapacity || inputs.columns > kInputCapacity) {
    throw ModelError(Format("The workbench takes at most %zu rows of at most %zu features; X has %zu rows of %zu.",
                            static_cast<std::size_t>(kInstanceCapacity), static_cast<std::size_t>(kInputCapacity),
                            inputs.rows, inputs.columns));
  }
  if (outputs.size() != inputs.rows) throw ModelError("X and y hold different numbers of rows.");
  auto fresh = std::make_unique<Workbench>();
  InstanceTable& t = fresh->table;
  const auto n = static_cast<std::uint32_t>(inputs.rows);
  const auto d = static_cast<std::uint32_t>(inputs.columns);
  try {
    t.Reshape(d, 1, n);
    ResetInstanceFlags(t);
  } catch (const std::bad_alloc&) {
    throw ModelError("Out of Memory when loading Instances (inputs).");
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    double* row = t.inputs(k);
    for (std::uint32_t j = 0; j < d; ++j) {
      const Real x = inputs.at(k, j);
      if (!SingleValue(x, row[j])) {
        throw ModelError(Format("X holds %g in row %u, column %u, which is not a finite number in the single "
                                "precision the workbench holds values in.",
                                static_cast<double>(x), k, j));
      }
    }
    t.outputs(k)[0] = static_cast<double>(static_cast<float>(outputs[k]));
  }
  // From here `fresh` owns the previous workbench, which is kept until the training has succeeded.
  // The swap must precede SetSettings, which writes into whatever `wb_` holds.
  std::swap(wb_, fresh);
  SetSettings(settings);
  wb_->training.threads = threads;
  DiscardBuffer discard;
  std::ostream log(&discard);
  {
    // Publishes the workbench so that RequestStop, called from another thread, can set its stop
    // flag while RunTraining runs.
    std::lock_guard lock(stopMutex_);
    training_ = wb_.get();
  }
  Status trained = RunTraining(*wb_, log, "training log");
  {
    // Withdrawn before the rollback below, after which the failed workbench is destroyed when
    // `fresh` goes out of scope.
    std::lock_guard lock(stopMutex_);
    training_ = nullptr;
  }
  if (!trained.ok()) {
    std::swap(wb_, fresh);
    Check(trained);
  }
}

// Writes one result per example, so `out` must have room for `examples.rows` entries. Examples are
// split into tasks that the workers take in parallel.
template <typename Real>
void ArrayModel::Classify(const MatrixView<Real>& examples, unsigned threads, Classified* out) const {
  const std::uint32_t d = wb_->table.NumInputs;
  if (examples.columns != d) {
    throw ModelError(Format("X has %zu features, but the model was trained with %u.", examples.columns, d));
  }
  const KeptRows* kept = nullptr;
  {
    std::lock_guard lock(keptMutex_);
    const unsigned workers = TrainingThreads(TrainingOptions{threads, {}});
    if (!kept_ || keptWorkers_ != workers) {
      // Frees the old rows before building new ones, so the two are not held together; if the
      // construction throws, `kept_` stays null and the next call tries again.
      kept_.reset();
      kept_ = std::make_unique<KeptRows>(*wb_, workers);
      keptWorkers_ = workers;
    }
    kept = kept_.get();
  }
  // Every value is checked before any is classified, so a refusal leaves
  // nothing half done.
  for (std::size_t e = 0; e < examples.rows; ++e) {
    for (std::uint32_t j = 0; j < d; ++j) {
      double value = 0.0;
      if (!SingleValue(examples.at(e, j), value)) {
        throw ModelError(Format("X holds %g in row %zu, column %u, which is not a finite number in the single "
                                "precision the workbench holds values in.",
                                static_cast<double>(examples.at(e, j)), e, j));
      }
    }
  }
  // Clears a request left from outside a classification, since RequestStop sets this flag during a
  // training too.
  stopClassifying_ = false;
  // Rounds up: 33 examples give (33 + 15) / 16 = 3 tasks, the last covering only example 32, and
  // no examples give no tasks.
  const std::size_t tasks = (examples.rows + kExamplesPerTask - 1) / kExamplesPerTask;
  // One scratch row per worker, so threads do not share a buffer and none is allocated per
  // example.
  std::vector<std::vector<double>> rows(kept->workers(), std::vector<double>(d));
  ParallelBlocks(
      tasks, kept->workers(),
      [&](std::size_t task, unsigned worker) {
        // A stop takes effect between tasks: one already begun finishes its examples, the
        // remaining ones return at once. Relaxed order is enough because the flag guards no other
        // data.
        if (stopClassifying_.load(std::memory_order_relaxed)) return;
        std::vector<double>& x = rows[worker];
        const std::size_t end = std::min(examples.rows, (task + 1) * kExamplesPerTask);
        for (std::size_t e = task * kExamplesPerTask; e < end; ++e) {
          for (std::uint32_t j = 0; j < d; ++j) SingleValue(examples.at(e, j), x[j]);
          std::optional<std::uint32_t> chosen;
          double confidence = 0.0;
          kept->ClassifyOne(x.data(), chosen, &confidence);
          // An example for which no row was chosen gets a default Classified.
          out[e] = chosen ? Classified{static_cast<std::int64_t>(*chosen), confidence} : Classified{};
        }
      },
      [](std::size_t) {});
  // Reads and clears the flag in one step. After a stop `out` may be only partly filled, and the
  // call throws instead of returning.
  if (stopClassifying_.exchange(false)) Check(Status::Stopped());
}

// Sets both flags because it does not know which operation is running; without a training in
// progress `training_` is null and only the classification flag is set.
void ArrayModel::RequestStop() {
  stopClassifying_ = true;
  std::lock_guard lock(stopMutex_);
  if (training_ != nullptr) training_->stopRequested = true;
}

void ArrayModel::Save(const std::string& base, const DataSchema& schema) {
  // SaveSchemaBeside is given only the workbench and the base name, so the schema has to be stored
  // there first.
  wb_->named.schema = schema;
  Status saved = SaveAbstractedInstances(*wb_, base);
  if (saved.ok()) saved = SaveSchemaBeside(*wb_, base);
  if (!saved.ok()) throw FileError(saved.message().text);
}

void ArrayModel::Load(const std::string& base) {
  // Both files are read into a separate workbench that starts with the current settings; a failure
  // in either throws before the model is replaced.
  auto fresh = std::make_unique<Workbench>();
  fresh->settings = wb_->settings;
  Check(LoadAbstractedInstances(*fresh, base));
  Check(LoadSchemaBeside(*fresh, base));
  std::lock_guard lock(keptMutex_);
  kept_.reset();
  wb_ = std::move(fresh);
}

std::string ArrayModel::NamedRules(const DataSchema& schema) const {
  if (wb_->settings.LEARN_MODE != LearnMode::Velk2) throw ModelError("Can not extract rules in Learn Mode VELK_1.");
  std::ostringstream out;
  if (!WriteNamedRules(*wb_, schema, out)) throw ModelError("Can not write the rules.");
  return out.str();
}

void ArrayModel::SetTable(InstanceTable table, const ModelSettings& settings) {
  auto fresh = std::make_unique<Workbench>();
  fresh->table = std::move(table);
  {
    // The scope ends before SetSettings, which locks the same mutex itself.
    std::lock_guard lock(keptMutex_);
    kept_.reset();
    wb_ = std::move(fresh);
  }
  SetSettings(settings);
}

// The template bodies are in this source file, so other sources can link only against the element
// types instantiated here.
template void ArrayModel::Fit<double>(const MatrixView<double>&, const std::vector<double>&, const ModelSettings&,
                                      unsigned);
template void ArrayModel::Fit<float>(const MatrixView<float>&, const std::vector<double>&, const ModelSettings&,
                                     unsigned);
template void ArrayModel::Classify<double>(const MatrixView<double>&, unsigned, Classified*) const;
template void ArrayModel::Classify<float>(const MatrixView<float>&, unsigned, Classified*) const;

}  // namespace velk
