// The k-d tree's queries compiled for every measure a setting can choose
// (and for measure::Unknown, which any other value gets): the one place
// they are compiled, so that the code asking them includes only the
// tree's declaration.
#include <type_traits>

#include "learn/distance_measures.h"
#include "learn/index/byte_screen.h"
#include "learn/index/queries.h"

namespace velk {

// A measure added to NamedMeasures gets a line below.
static_assert(std::is_same_v<NamedMeasures, MeasureList<measure::CityBlock, measure::Euclidean, measure::Chebyshev>>,
              "every named measure's queries are compiled here");

VELK_KD_TREE_MEASURE_QUERIES(, measure::CityBlock)
VELK_KD_TREE_MEASURE_QUERIES(, measure::Euclidean)
VELK_KD_TREE_MEASURE_QUERIES(, measure::Chebyshev)
VELK_KD_TREE_MEASURE_QUERIES(, measure::Unknown)

}  // namespace velk
