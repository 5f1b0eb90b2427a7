// A model file NAME.sav and its schema file NAME.schema as one pair: saved
// together (both written to temporaries, renamed only when both are
// complete) and loaded together (the schema names the fingerprint of the
// model it was saved with, and a pair that does not match is refused).
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "store/data_schema.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// Saves the active rows of wb's table to base + ".sav" and wb's schema,
/// bound to that model, to base + ".schema". When either cannot be written
/// both files stay as they were. Without a schema the model is saved alone
/// and a schema file an earlier save left there is removed.
Status SaveModelAndSchema(Workbench& wb, const std::string& base);

/// The same for a model whose text `write` puts on the stream.
Status SaveModelAndSchemaWith(const std::string& base, const DataSchema* schema,
                              const std::function<Status(std::ostream&)>& write);

/// Loads base + ".sav" and the schema beside it. A schema bound to another
/// model than the one there is refused, naming both files, and nothing
/// changes. A schema of an earlier version (without a fingerprint) is taken
/// as before when it fits the model; one that cannot be read or does not
/// fit is reported in a notice and the model is loaded without names.
Status LoadModelAndSchema(Workbench& wb, const std::string& base);

/// The refusal of a pair whose schema was saved with another model.
Status MismatchedPair(const std::string& modelFile, const std::string& schemaFile);

}  // namespace velk
