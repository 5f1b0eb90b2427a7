// Where the range queries report the rows they find. The queries' walks are
// compiled once, in the index's own files, for every caller; a caller's visit
// gets the positions through this sink, which holds them a few hundred at a
// time and hands them on in the order reported, so the visit runs in a loop
// of its own instead of behind a call per row.
#pragma once

#include <cstdint>

namespace velk {

class VisitedRows {
 public:
  /// Hands the positions on to visit(k), one by one; `visit` must outlive
  /// the sink.
  template <class Visit>
  explicit VisitedRows(const Visit& visit) : visit_(&visit), handOn_(&HandOn<Visit>) {}
  VisitedRows(const VisitedRows&) = delete;
  VisitedRows& operator=(const VisitedRows&) = delete;

  /// Reports position k. (The walks take their visit as a constant: what
  /// the sink holds is not part of its value.)
  void operator()(std::uint32_t k) const {
    held_[count_] = k;
    if (++count_ == kHeld) Flush();
  }
  /// Hands on what is held; the query calls it before it returns.
  void Flush() const {
    handOn_(visit_, held_, count_);
    count_ = 0;
  }

 private:
  template <class Visit>
  static void HandOn(const void* visit, const std::uint32_t* positions, std::uint32_t count) {
    const Visit& to = *static_cast<const Visit*>(visit);
    for (std::uint32_t k = 0; k < count; ++k) to(positions[k]);
  }

  static constexpr std::uint32_t kHeld = 256;
  const void* visit_;
  void (*handOn_)(const void*, const std::uint32_t*, std::uint32_t);
  mutable std::uint32_t count_ = 0;
  mutable std::uint32_t held_[kHeld];
};

}  // namespace velk
