// How far the running operation has come, reported whatever DisplayInfo
// says: the front ends show it with the time taken and the time left. The
// progress display draws the program's own bars and only with DisplayInfo
// on; this is the plain count beside it.
#pragma once

#include <cstdint>
#include <string_view>

namespace velk {

/// The kinds of long work that report their progress.
enum class Work { Radii, Pruning, Testing, Classifying, CrossValidation, RandomTest, Batch };

/// "Training radii", "Pruning", ...: how a front end names the work.
std::string_view WorkName(Work work);

/// Receives the counts; called on the thread that runs the operation, as
/// often as every step, so an implementation keeps its drawing rare.
class WorkProgress {
 public:
  virtual ~WorkProgress() = default;
  /// `done` of `total` steps of `work`; a total of 0: the count of steps is
  /// not known beforehand (pruning passes), `done` is the step now running.
  virtual void Advance(Work work, std::uint64_t done, std::uint64_t total) = 0;
};

}  // namespace velk
