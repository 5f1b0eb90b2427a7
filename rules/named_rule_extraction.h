// The named form of the extracted rules, NAME.named.rul beside NAME.rul:
// the same rules with the schema's input names and class labels, bounds in
// original units, e.g. "IF (4.900000 < petal_length < 5.100000) THEN
// Iris-virginica ;". Import reads it back when the table has that schema.
#pragma once

#include <ostream>
#include <string>

#include "store/data_schema.h"
#include "store/status.h"
#include "store/workbench.h"

namespace velk {

/// The named rule file beside the rule file base + ".rul".
std::string NamedRuleFileName(const std::string& base);

/// Writes the active rows' rules with the names of `schema` (which fits the
/// table). A name the rule reader could not read back as one word (a blank,
/// a keyword, a leading digit, a Feature_ or Output_ prefix...) is written in
/// double quotes, a quote in it doubled; one it could not read back even so
/// (a control character, more than 255 characters) as in NAME.rul instead:
/// Feature_j with bounds in table units, Output_v. False when the stream
/// failed.
bool WriteNamedRules(const Workbench& wb, const DataSchema& schema, std::ostream& out);

/// Creates or truncates NamedRuleFileName(base) and writes the named rules;
/// fails naming the file.
Status ExtractNamedRules(const Workbench& wb, const DataSchema& schema, const std::string& base);

}  // namespace velk
