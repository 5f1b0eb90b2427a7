// Rows grouped by their output vector: rows whose outputs are equal bit for
// bit form one class, and whether two classes agree within DELTA is decided
// once, on a representative of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/instance_table.h"

namespace velk {

class OutputClasses {
 public:
  /// Groups `rows` (table indices). grouped() is false when they hold more
  /// than `maxClasses` distinct output vectors.
  OutputClasses(const InstanceTable& table, const std::vector<std::uint32_t>& rows, double delta,
                std::size_t maxClasses);

  bool grouped() const { return grouped_; }
  std::size_t count() const { return members_.size(); }
  /// Class of the k-th of the rows given.
  std::uint32_t of(std::size_t k) const { return classOf_[k]; }
  /// Positions k (into the rows given) of class c, ascending.
  const std::vector<std::uint32_t>& members(std::size_t c) const { return members_[c]; }
  /// Whether outputs of class a agree with those of class b (symmetric; a
  /// class of NaN outputs does not agree with itself).
  bool agree(std::size_t a, std::size_t b) const { return agree_[a * members_.size() + b] != 0; }

 private:
  bool grouped_ = true;
  std::vector<std::uint32_t> classOf_;
  std::vector<std::vector<std::uint32_t>> members_;
  std::vector<unsigned char> agree_;
};

}  // namespace velk
