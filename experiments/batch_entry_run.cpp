// Load, train, save into memory; the batch writes the texts afterwards.
#include "experiments/batch_entry_run.h"

#include <new>
#include <sstream>

#include "learn/training.h"
#include "store/file_names.h"
#include "store/instance_file.h"
#include "store/model_file.h"
#include "store/named_instances.h"
#include "store/workbench.h"

namespace velk {

// `reached` moves on before each step starts, so after an early return it names the step that
// failed. ReplayEntry in the batch goes by it: it writes no log for a failure in Load or Train,
// but does for one in Save, since the log is already in `out` by then.
void RunBatchEntry(const std::string& name, const std::string& base, const Settings& settings,
                   const DataOptions& options, const std::string& dataSetName, unsigned trainingThreads,
                   BatchEntryRun& out) {
  out.status = Status::Ok();
  out.reached = BatchEntryRun::Step::Load;
  Workbench wb;
  wb.settings = settings;
  wb.training.threads = trainingThreads;
  wb.DataSetName = dataSetName;
  wb.named.options = options;
  // The drawing is recorded in `out` and not shown, because entries may run side by side; the
  // batch replays it in list order.
  wb.SetDisplay(&out.display);
  try {
    // A listed CSV or ARFF file is read with the session's choices, as Create reads it.
    if (Status s = CreateDataSet(wb, base); !s) {
      out.status = s;
      return;
    }
    out.reached = BatchEntryRun::Step::Train;
    std::ostringstream log;
    TrainingFigures training;
    if (Status s = RunTraining(wb, log, WithExtension(base, ".log"), &training); !s) {
      out.status = s;
      return;
    }
    out.log = std::move(log).str();
    out.numRemoved = training.NumRemoved;
    out.figures.name = name;
    out.figures.instances = wb.table.NumInstances;
    out.figures.kept = CountActive(wb.table);
    out.reached = BatchEntryRun::Step::Save;
    std::ostringstream model;
    if (Status s = WriteAbstractedInstances(wb, model, WithExtension(base, ".sav")); !s) {
      out.status = s;
      return;
    }
    out.model = std::move(model).str();
    out.reached = BatchEntryRun::Step::Done;
    // Moved out last: the counts and the model above still need the table in the workbench.
    out.table = std::move(wb.table);
    out.schema = std::move(wb.named.schema);
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes this entry's status, and `reached` still tells the step it
    // happened in.
    out.status = Status::OutOfMemory("Not enough memory to train the instances.");
  }
}

}  // namespace velk
