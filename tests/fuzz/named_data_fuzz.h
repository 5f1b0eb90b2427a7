// The checks the CSV and ARFF fuzz targets share: a refused file changes
// nothing, an accepted one is consistent, writes and reads back the same,
// and its conversion into the table either changes nothing or gives a
// consistent table whose schema fits it.
#pragma once

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "store/named_data_set.h"
#include "store/named_instances.h"
#include "store/status.h"
#include "tests/fuzz/fuzz_support.h"

namespace velk::fuzz {

using NamedReader = Status (*)(std::istream&, const std::string&, NamedDataSet&);
using NamedWriter = bool (*)(std::ostream&, const NamedDataSet&);

// Attributes, row count and value count must agree first, so the loop can index both value arrays
// with one i. A missing cell matches only another missing cell, whatever its bits. Present values
// are compared by their bytes, so 0.0 and -0.0 count as different although == would call them
// equal.
inline bool SameNamedData(const NamedDataSet& a, const NamedDataSet& b) {
  if (a.attributes != b.attributes || a.rows() != b.rows() || a.values.size() != b.values.size()) return false;
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    const bool missing = IsMissing(a.values[i]);
    if (missing != IsMissing(b.values[i])) return false;
    if (!missing && std::memcmp(&a.values[i], &b.values[i], sizeof(double)) != 0) return false;
  }
  return true;
}

// The count check comes before the cell loop because at(r, a) presumes a full grid: 3 rows of 2
// attributes need 6 values. Missing cells are exempt from the value rules.
inline void RequireWellFormed(const NamedDataSet& data, std::string_view reader) {
  if (data.values.size() != data.rows() * data.attributes.size()) Fail(std::string(reader) + ": values do not fill the rows");
  for (std::size_t r = 0; r < data.rows(); ++r) {
    for (std::size_t a = 0; a < data.attributes.size(); ++a) {
      const double v = data.at(r, a);
      if (IsMissing(v)) continue;
      // A value must survive the trip through float unchanged: 0.5 does, while the double nearest
      // 0.1 comes back different and fails.
      if (!std::isfinite(v) || static_cast<double>(static_cast<float>(v)) != v) Fail(std::string(reader) + ": a value is not a finite single");
      const NamedAttribute& attribute = data.attributes[a];
      // A nominal cell holds an index into the attribute's values, kept as a double. With three
      // values 0, 1 and 2 pass, while 3, -1 and 1.5 fail.
      if (attribute.kind == AttributeKind::Nominal && !(v >= 0 && v < static_cast<double>(attribute.values.size()) && v == std::floor(v))) {
        Fail(std::string(reader) + ": a nominal index outside its values");
      }
    }
  }
}

// Built on the first call and kept for the whole process, so callers must put back what they
// change. The processed flag on row 2 makes a load that resets flags visible.
inline Workbench& NamedSession() {
  static Workbench* wb = [] {
    auto* w = new Workbench;
    LoadSampleTable(*w, 3, 2, LearnMode::Velk1);
    w->table.processed(2) = 1;
    return w;
  }();
  return *wb;
}

inline void CheckNamedReader(const std::uint8_t* bytes, std::size_t size, const char* fileName, NamedReader read,
                             NamedWriter write, std::string_view reader) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  NamedDataSet data;
  // This marker, with the empty attribute list, shows whether a refused read touched its target.
  data.relation = "before";
  std::istringstream in(text);
  const Status status = read(in, fileName, data);
  if (!status.ok()) {
    if (status.message().text.empty()) Fail(std::string(reader) + ": a refusal without a message");
    if (data.relation != "before" || !data.attributes.empty()) Fail(std::string(reader) + ": a refusal changed the data");
    return;
  }
  RequireWellFormed(data, reader);

  std::ostringstream out;
  if (!write(out, data)) Fail(std::string(reader) + ": the writer failed");
  NamedDataSet back;
  std::istringstream again(out.str());
  const Status reread = read(again, fileName, back);
  if (!reread.ok()) Fail(std::string(reader) + ": what was written is refused: " + reread.message().text);
  if (!SameNamedData(data, back)) Fail(std::string(reader) + ": what was written reads back differently");

  Workbench& wb = NamedSession();
  const Snapshot before(wb);
  // Pass 0 converts with Index, Refuse and MinMax, pass 1 with OneHot, Drop and ZScore. A file
  // refused for a missing value in pass 0 can still be converted in pass 1.
  for (int encoding = 0; encoding < 2; ++encoding) {
    wb.named.options.outputs = encoding ? OutputEncoding::OneHot : OutputEncoding::Index;
    wb.named.options.missing = encoding ? MissingValues::Drop : MissingValues::Refuse;
    wb.named.options.scale = encoding ? ScalingKind::ZScore : ScalingKind::MinMax;
    const Status created = CreateNamedInstancesFrom(wb, data, fileName);
    if (!created.ok()) {
      if (created.message().text.empty()) Fail(std::string(reader) + ": a conversion refused without a message");
      RequireUnchanged(before, wb, reader);
      if (wb.named.schema) Fail(std::string(reader) + ": a refused conversion left a schema");
      continue;
    }
    RequireConsistent(wb.table, reader);
    if (!SameSettings(before.settings, wb.settings)) Fail(std::string(reader) + ": the settings changed");
    // The null test must come first, since the counts are read through the schema.
    if (!wb.named.schema || wb.named.schema->InputCount() != wb.table.NumInputs ||
        wb.named.schema->OutputCount() != wb.table.NumOutputs) {
      Fail(std::string(reader) + ": the schema does not fit the table");
    }
    for (double v : wb.table.inputValues) {
      if (!std::isfinite(v)) Fail(std::string(reader) + ": an input is not finite");
    }
    // The next pass and the next input compare against this table, and a schema left here would
    // look like one from a refused conversion. The settings need no restoring, having just been
    // found equal.
    wb.table = before.table;
    wb.named.schema.reset();
  }
}

}  // namespace velk::fuzz
