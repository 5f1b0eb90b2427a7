// The k-d tree's queries against a scan of every row with the measures' own
// steps (and box queries feature by feature): rows held as floats and as doubles, query points that are floats,
// doubles between floats and beyond their range, magnitudes near the floats'
// largest and smallest, radii placed exactly on distances, 1 to 19 inputs
// (the bounds take features eight at a time, then the rest), portable and
// vector unit's code.
#include "learn/index/queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "store/instance_table.h"
#include "tests/learn/cubic_measure.h"

namespace velk {
namespace {

enum class Values { kGrid, kFloats, kDoubles, kHuge, kTiny, kBeyond };
constexpr int kKinds = 6;

// A value of the kind asked for (all but kDoubles and kBeyond floats); the
// huge, tiny and beyond kinds mix in ordinary values.
double Draw(Values kind, std::mt19937& rng) {
  std::uniform_real_distribution<double> real(-1.0, 1.0);
  switch (kind) {
    case Values::kGrid: return static_cast<double>(rng() % 7) * 0.25;
    case Values::kFloats: return static_cast<float>(real(rng));
    case Values::kDoubles: return real(rng);
    case Values::kHuge: {
      const double scales[] = {1.0, 1e30, FLT_MAX / 2, FLT_MAX};
      return static_cast<float>(real(rng) * scales[rng() % 4]);
    }
    case Values::kTiny: {
      const double scales[] = {1.0, 1e-30, FLT_MIN, 1e-42};
      return static_cast<float>(real(rng) * scales[rng() % 4]);
    }
    case Values::kBeyond: {
      const double scales[] = {1.0, 1e300, 1e-300};
      return real(rng) * scales[rng() % 3];
    }
  }
  return 0.0;
}

struct Brute {
  template <class Measure>
  static std::vector<float> Distances(const InstanceTable& t, const std::vector<std::uint32_t>& rows, const double* p) {
    std::vector<float> d;
    for (const std::uint32_t r : rows) d.push_back(MeasureDistance<Measure>(p, t.inputs(r), t.NumInputs));
    return d;
  }
};

template <class Measure>
void CheckQueries(const InstanceTable& t, const std::vector<std::uint32_t>& rows, const KdTree& tree,
                  const std::vector<std::vector<double>>& points) {
  for (const std::vector<double>& p : points) {
    const std::vector<float> d = Brute::Distances<Measure>(t, rows, p.data());
    // Nearest, from no bound and from one a row ties with.
    for (const float start : {1e8f, d.empty() ? 1e8f : d[d.size() / 2]}) {
      float expected = start;
      for (const float v : d) expected = v < expected ? v : expected;
      float best = start;
      std::uint32_t at = static_cast<std::uint32_t>(rows.size());
      tree.Nearest<Measure>(p.data(), best, at);
      ASSERT_EQ(std::bit_cast<std::uint32_t>(best), std::bit_cast<std::uint32_t>(expected));
      if (expected < start) {
        ASSERT_LT(at, rows.size());
        ASSERT_EQ(d[at], expected);
      }
    }
    // Within radii on distances, just below them, 0, negative and infinite.
    std::vector<double> radii = {0.0, -1.0, std::numeric_limits<double>::infinity()};
    if (!d.empty()) radii.push_back(*std::min_element(d.begin(), d.end()));
    for (std::size_t k = 0; k < d.size(); k += 1 + d.size() / 5) {
      radii.push_back(d[k]);
      radii.push_back(std::nextafter(static_cast<double>(d[k]), 0.0));
    }
    for (const double radius : radii) {
      std::vector<int> seen(rows.size(), 0);
      tree.Within<Measure>(p.data(), radius, [&](std::uint32_t k) { ++seen[k]; });
      for (std::size_t k = 0; k < rows.size(); ++k) {
        ASSERT_EQ(seen[k], static_cast<double>(d[k]) <= radius ? 1 : 0) << "row " << k << " radius " << radius;
      }
    }
  }
}

// The counts of rows still in within a radius, with some rows taken out and
// one left out by position: whole nodes counted plus the rows visited
// across the border give the scan's count.
template <class Measure>
void CheckCounts(const InstanceTable& t, const std::vector<std::uint32_t>& rows, const KdTree& tree,
                 const std::vector<std::vector<double>>& points) {
  const std::vector<std::uint32_t>& order = tree.order();
  std::vector<std::uint32_t> positionOf(rows.size());
  for (std::uint32_t q = 0; q < order.size(); ++q) positionOf[order[q]] = q;
  for (const std::vector<double>& p : points) {
    const std::vector<float> d = Brute::Distances<Measure>(t, rows, p.data());
    std::vector<double> radii = {0.0, -1.0, std::numeric_limits<double>::infinity()};
    for (std::size_t k = 0; k < d.size(); k += 1 + d.size() / 5) {
      radii.push_back(d[k]);
      radii.push_back(std::nextafter(static_cast<double>(d[k]), 0.0));
    }
    for (const double radius : radii) {
      for (const std::uint32_t skip : {KdTree::kNone, 0u, static_cast<std::uint32_t>(order.size() / 2)}) {
        std::uint32_t expected = 0;
        for (std::size_t k = 0; k < rows.size(); ++k) {
          const bool within = static_cast<double>(d[k]) <= radius && tree.In(positionOf[k]);
          expected += within && positionOf[k] != skip ? 1 : 0;
        }
        std::vector<int> seen(rows.size(), 0);
        std::uint32_t across = 0;
        const std::uint32_t whole = tree.CountWithin<Measure>(p.data(), radius, skip, [&](std::uint32_t k) {
          ++seen[k];
          across += positionOf[k] != skip && tree.In(positionOf[k]) ? 1 : 0;
        });
        for (std::size_t k = 0; k < rows.size(); ++k) {
          ASSERT_LE(seen[k], static_cast<double>(d[k]) <= radius ? 1 : 0) << "row " << k << " radius " << radius;
        }
        ASSERT_EQ(whole + across, expected) << "radius " << radius << " skip " << skip;
      }
    }
  }
}

// Box queries: half-widths taken from the gaps to rows (so that rows lie
// exactly on a box's side), just below them, 0, -0, negative, infinite and
// NaN on one feature.
void CheckBoxQueries(const InstanceTable& t, const std::vector<std::uint32_t>& rows, const KdTree& tree,
                     const std::vector<std::vector<double>>& points) {
  const std::uint32_t n = t.NumInputs;
  for (const std::vector<double>& p : points) {
    std::vector<std::vector<double>> boxes;
    for (std::size_t k = 0; k < rows.size(); k += 1 + rows.size() / 4) {
      std::vector<double> r(n);
      for (std::uint32_t f = 0; f < n; ++f) r[f] = std::fabs(p[f] - t.inputs(rows[k])[f]);
      boxes.push_back(r);
      for (double& v : r) v = std::nextafter(v, 0.0);
      boxes.push_back(r);
      for (std::uint32_t f = 0; f < n; ++f) r[f] = std::fabs(p[f] - t.inputs(rows[k])[f]) * (f % 2 == 0 ? 3.0 : 1.0);
      boxes.push_back(r);
    }
    for (const double odd : {0.0, -0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
      std::vector<double> r(n, 0.5);
      r[0] = odd;
      boxes.push_back(r);
    }
    for (const std::vector<double>& r : boxes) {
      std::vector<int> seen(rows.size(), 0);
      tree.InBox(p.data(), r.data(), [&](std::uint32_t k) { ++seen[k]; });
      for (std::size_t k = 0; k < rows.size(); ++k) {
        bool inside = true;
        for (std::uint32_t f = 0; f < n; ++f) inside = inside && std::fabs(p[f] - t.inputs(rows[k])[f]) <= r[f];
        ASSERT_EQ(seen[k], inside ? 1 : 0) << "row " << k;
      }
    }
  }
}

TEST(KdTree, QueriesMatchAScanOfEveryRow) {
  std::mt19937 rng(1224u);
  for (int round = 0; round < 48; ++round) {
    const auto kind = static_cast<Values>(round % kKinds);
    const auto inputs = static_cast<std::uint32_t>(1 + rng() % 19);
    const auto count = static_cast<std::uint32_t>(round % 4 == 3 ? 200 + rng() % 300 : 1 + rng() % 80);
    InstanceTable t;
    t.Reshape(inputs, 1, count);
    for (std::uint32_t k = 0; k < count; ++k) {
      if (k > 0 && rng() % 5 == 0) {
        std::copy_n(t.inputs(rng() % k), inputs, t.inputs(k));
      } else {
        for (std::uint32_t f = 0; f < inputs; ++f) t.inputs(k)[f] = Draw(kind, rng);
      }
    }
    std::vector<std::uint32_t> rows;
    for (std::uint32_t k = 0; k < count; ++k) {
      if (rng() % 4 != 0) rows.push_back(k);
    }
    // Points: the table's rows (in the tree or not), and new ones of every kind.
    std::vector<std::vector<double>> points;
    for (std::uint32_t k = 0; k < count; k += 1 + count / 6) {
      points.emplace_back(t.inputs(k), t.inputs(k) + inputs);
      // Just off the row, nearer the float below it than the row itself.
      std::vector<double> off = points.back();
      for (double& v : off) {
        const auto near = static_cast<float>(v);
        v -= 0.6 * (static_cast<double>(std::nextafter(near, HUGE_VALF)) - near);
      }
      points.push_back(off);
    }
    for (const Values other : {Values::kFloats, Values::kDoubles, Values::kHuge, Values::kTiny, Values::kBeyond}) {
      std::vector<double> p(inputs);
      for (double& v : p) v = Draw(other, rng);
      points.push_back(p);
    }
    // Deep trees and the trees training builds (a leaf or a few here).
    for (const std::uint32_t leafRows : {3u, kKdTreeLeafRows}) {
      KdTree tree(t, rows, 1, leafRows);
      for (const bool wide : {false, true}) {
        tree.AllowVectorUnit(wide);
        SCOPED_TRACE(::testing::Message() << "round " << round << " inputs " << inputs << " rows " << rows.size()
                                          << " leaf rows " << leafRows << " wide " << tree.usesVectorUnit());
        testing::ForEachTestedMeasure([&](auto m) { CheckQueries<decltype(m)>(t, rows, tree, points); });
        CheckBoxQueries(t, rows, tree, points);
        // Counts with every row in, then with every third one taken out.
        tree.KeepCounts();
        testing::ForEachTestedMeasure([&](auto m) { CheckCounts<decltype(m)>(t, rows, tree, points); });
        for (std::uint32_t q = 1; q < rows.size(); q += 3) tree.TakeOut(q);
        testing::ForEachTestedMeasure([&](auto m) { CheckCounts<decltype(m)>(t, rows, tree, points); });
      }
    }
  }
}

// Hamming's byte codes in the vector unit's code: rows and points on the
// half steps of a leaf's code grid (a 510th of its widest side), where a
// code may round either way, in one leaf of hundreds of rows, one feature
// far wider than the others, points inside and outside the box.
TEST(KdTree, CodedLeavesKeepRowsOnHalfSteps) {
  std::mt19937 rng(510u);
  for (const std::uint32_t inputs : {3u, 8u, 11u}) {
    const std::uint32_t count = 300;
    InstanceTable t;
    t.Reshape(inputs, 1, count);
    for (std::uint32_t k = 0; k < count; ++k) {
      for (std::uint32_t f = 0; f < inputs; ++f) {
        const double width = f == 1 ? 4.0 : 1.0;
        t.inputs(k)[f] = width * static_cast<double>(rng() % 511) / 510.0;
      }
    }
    std::vector<std::uint32_t> rows(count);
    for (std::uint32_t k = 0; k < count; ++k) rows[k] = k;
    std::vector<std::vector<double>> points;
    for (std::uint32_t k = 0; k < count; k += 23) {
      points.emplace_back(t.inputs(k), t.inputs(k) + inputs);
      std::vector<double> between = points.back();
      for (double& v : between) v += 1.0 / 1020.0;
      points.push_back(between);
      std::vector<double> outside = points.back();
      outside[k % inputs] = k % 2 == 0 ? -0.75 : 5.25;
      points.push_back(outside);
    }
    KdTree tree(t, rows, 1, 1024);
    for (const bool wide : {false, true}) {
      tree.AllowVectorUnit(wide);
      SCOPED_TRACE(::testing::Message() << "inputs " << inputs << " wide " << tree.usesVectorUnit());
      CheckQueries<measure::CityBlock>(t, rows, tree, points);
    }
  }
}

// The worst case of the codes: a row just below a half step codes down, a
// point just above one codes up, on every feature, so the byte sum exceeds
// the row's distance by almost a step per feature. The row must still be
// found at exactly its distance.
TEST(KdTree, CodedLeavesFindARowWhoseCodesOverstateItsDistance) {
  for (const std::uint32_t inputs : {8u, 11u}) {
    // A box of 255/256 on every feature: steps of 1/256 exactly.
    const double step = 1.0 / 256.0;
    InstanceTable t;
    const std::uint32_t count = 40;
    t.Reshape(inputs, 1, count);
    for (std::uint32_t k = 0; k < count; ++k) {
      for (std::uint32_t f = 0; f < inputs; ++f) {
        double code = 200.0 + (k * 7 + f) % 50;  // far rows
        if (k == 0) code = 0.0;
        if (k == 1) code = 255.0;
        if (k == 2) code = 10.5 - 1.0 / 64.0;  // codes 10
        t.inputs(k)[f] = code * step;
      }
    }
    std::vector<std::uint32_t> rows(count);
    for (std::uint32_t k = 0; k < count; ++k) rows[k] = k;
    const std::vector<double> p(inputs, (100.5 + 1.0 / 64.0) * step);  // codes 101
    const float distance = MeasureDistance<measure::CityBlock>(p.data(), t.inputs(2), inputs);
    KdTree tree(t, rows, 1, 1024);
    for (const bool wide : {false, true}) {
      tree.AllowVectorUnit(wide);
      SCOPED_TRACE(::testing::Message() << "inputs " << inputs << " wide " << tree.usesVectorUnit());
      std::vector<std::uint32_t> seen;
      tree.Within<measure::CityBlock>(p.data(), distance, [&](std::uint32_t k) { seen.push_back(k); });
      EXPECT_EQ(seen, std::vector<std::uint32_t>{2});
      float best = std::nextafter(distance, HUGE_VALF);
      std::uint32_t at = count;
      tree.Nearest<measure::CityBlock>(p.data(), best, at);
      EXPECT_EQ(best, distance);
      EXPECT_EQ(at, 2u);
    }
  }
}

// The lowest-position queries the classifier asks, for every measure the
// tests know: each row's own radius (some placed exactly on a distance,
// some negative) and one radius for all.
TEST(KdTree, LowestPositionsMatchAScanUnderEveryMeasure) {
  std::mt19937 rng(4711u);
  for (int round = 0; round < 12; ++round) {
    const auto inputs = static_cast<std::uint32_t>(1 + rng() % 12);
    const auto count = static_cast<std::uint32_t>(20 + rng() % 300);
    const auto kind = static_cast<Values>(round % 3);  // grid, floats, doubles
    InstanceTable t;
    t.Reshape(inputs, 1, count);
    for (std::uint32_t k = 0; k < count; ++k) {
      for (std::uint32_t f = 0; f < inputs; ++f) t.inputs(k)[f] = Draw(kind, rng);
    }
    std::vector<std::uint32_t> rows(count);
    for (std::uint32_t k = 0; k < count; ++k) rows[k] = k;
    std::vector<std::vector<double>> points;
    for (int k = 0; k < 12; ++k) {
      std::vector<double> p(inputs);
      for (double& v : p) v = Draw(static_cast<Values>(k % 3), rng);
      points.push_back(p);
    }
    testing::ForEachTestedMeasure([&](auto m) {
      using Measure = decltype(m);
      KdTree tree(t, rows, 1, 4);
      std::vector<double> radius(count);
      for (std::uint32_t k = 0; k < count; ++k) {
        const float d = MeasureDistance<Measure>(points[k % points.size()].data(), t.inputs(k), inputs);
        radius[k] = k % 7 == 0 ? -1.0 : k % 3 == 0 ? static_cast<double>(d) : 0.3 * static_cast<double>(d);
      }
      tree.AttachRadii<Measure>(radius);
      for (const bool wide : {false, true}) {
        tree.AllowVectorUnit(wide);
        SCOPED_TRACE(::testing::Message() << "round " << round << " measure " << Number(Measure::kMetric) << " wide "
                                          << tree.usesVectorUnit());
        for (const std::vector<double>& p : points) {
          const std::vector<float> d = Brute::Distances<Measure>(t, rows, p.data());
          std::uint32_t containing = KdTree::kNone;
          for (std::uint32_t k = 0; k < count && containing == KdTree::kNone; ++k) {
            if (static_cast<double>(d[k]) <= radius[k]) containing = k;
          }
          ASSERT_EQ(tree.LowestContaining<Measure>(p.data()), containing);
          const double within = d[count / 2];
          std::uint32_t lowest = KdTree::kNone;
          for (std::uint32_t k = 0; k < count && lowest == KdTree::kNone; ++k) {
            if (static_cast<double>(d[k]) <= within) lowest = k;
          }
          ASSERT_EQ(tree.LowestWithin<Measure>(p.data(), within), lowest);
        }
      }
    });
  }
}

}  // namespace
}  // namespace velk
