// Grouping rows by the bit pattern of their outputs.
#include "learn/output_classes.h"

#include <bit>
#include <map>

#include "learn/distance.h"

namespace velk {

// Rows with identical output bits share a class, so agreement within DELTA is worked out once per
// pair of classes, on one representative row each, instead of per pair of rows. Members are
// positions in `rows`, not table rows.
OutputClasses::OutputClasses(const InstanceTable& table, const std::vector<std::uint32_t>& rows, double delta,
                             std::size_t maxClasses) {
  const std::uint32_t numOutputs = table.NumOutputs;
  std::map<std::vector<std::uint64_t>, std::uint32_t> classes;
  std::vector<std::uint32_t> representative;
  std::vector<std::uint64_t> key(numOutputs);
  classOf_.resize(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const double* o = table.outputs(rows[k]);
    // Comparing bits keeps 0.0 and -0.0 in separate classes; the agreement table below still
    // relates them by value.
    for (std::uint32_t q = 0; q < numOutputs; ++q) key[q] = std::bit_cast<std::uint64_t>(o[q]);
    // Looked up before it is added: an insertion attempt would copy the key
    // for every row.
    auto it = classes.find(key);
    if (it == classes.end()) {
      it = classes.emplace(key, static_cast<std::uint32_t>(representative.size())).first;
      // With maxClasses 2, the third distinct pattern ends the grouping and drops the partial
      // lists.
      if (representative.size() == maxClasses) {
        grouped_ = false;
        members_.clear();
        classOf_.clear();
        return;
      }
      representative.push_back(rows[k]);
      members_.emplace_back();
    }
    classOf_[k] = it->second;
    members_[it->second].push_back(static_cast<std::uint32_t>(k));
  }
  const std::size_t n = representative.size();
  // Row-major: with 3 classes, the pair (1, 2) is element 5.
  agree_.resize(n * n);
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b) {
      agree_[a * n + b] = static_cast<unsigned char>(
          OutputsAgree(table.outputs(representative[a]), table.outputs(representative[b]), numOutputs, delta));
    }
  }
}

}  // namespace velk
