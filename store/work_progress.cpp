/*
 * Maps a kind of work to a string literal, so the returned view never dangles.
 */
#include "store/work_progress.h"

namespace velk {

std::string_view WorkName(Work work) {
  switch (work) {
    case Work::Radii: return "Training radii";
    case Work::Pruning: return "Pruning pass";
    case Work::Testing: return "Testing";
    case Work::Classifying: return "Classifying";
    case Work::CrossValidation: return "Cross-validation folds";
    case Work::RandomTest: return "Random test runs";
    case Work::Batch: return "Batch entries";
  }
  // Reached only by a value that matches no case above.
  return "Working";
}

}  // namespace velk
