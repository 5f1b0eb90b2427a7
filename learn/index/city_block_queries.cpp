// The k-d tree's queries compiled for the city-block distance (with its byte screen): each measure's
// in a file of its own, so that they compile side by side.
#include "learn/distance_measures.h"
#include "learn/index/byte_screen.h"
#include "learn/index/queries.h"

namespace velk {

VELK_KD_TREE_MEASURE_QUERIES(, measure::CityBlock)

}  // namespace velk
