// The kinds of data the benchmarks and the equivalence tests train on:
// overlapping clusters, classes at random centres (any number of classes and
// inputs) and a real set replicated with jitter. Values pass through single
// precision, as they do from a data file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace velk::bench {

struct Table {
  std::uint32_t inputs = 0;
  std::vector<double> x;      // row-major
  std::vector<int> classes;   // one per row
  std::size_t rows() const { return classes.size(); }
};

// Every column scaled to [0, 1] (a column without spread to 0).
inline void ScaleColumns(Table& t) {
  for (std::uint32_t f = 0; f < t.inputs; ++f) {
    double lo = INFINITY;
    double hi = -INFINITY;
    for (std::size_t k = 0; k < t.rows(); ++k) {
      lo = std::min(lo, t.x[k * t.inputs + f]);
      hi = std::max(hi, t.x[k * t.inputs + f]);
    }
    const double span = hi > lo ? hi - lo : 1.0;
    for (std::size_t k = 0; k < t.rows(); ++k) t.x[k * t.inputs + f] = (t.x[k * t.inputs + f] - lo) / span;
  }
}

inline Table Clusters(std::size_t rows, std::uint32_t inputs, std::uint64_t seed) {
  Table t;
  t.inputs = inputs;
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> spread(0.0, 1.0);
  for (std::size_t k = 0; k < rows; ++k) {
    const int cls = static_cast<int>(rng() % 3);
    for (std::uint32_t f = 0; f < inputs; ++f) t.x.push_back(cls + spread(rng));
    t.classes.push_back(cls);
  }
  return t;
}

inline Table Centres(std::size_t rows, std::uint32_t inputs, int classes, std::uint64_t seed) {
  Table t;
  t.inputs = inputs;
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> centre(0.0, 2.0);
  std::normal_distribution<double> noise(0.0, 1.6);
  std::vector<double> centres(static_cast<std::size_t>(classes) * inputs);
  for (double& c : centres) c = centre(rng);
  for (std::size_t k = 0; k < rows; ++k) {
    const int cls = static_cast<int>(rng() % static_cast<std::uint64_t>(classes));
    for (std::uint32_t f = 0; f < inputs; ++f) t.x.push_back(centres[cls * inputs + f] + noise(rng));
    t.classes.push_back(cls);
  }
  ScaleColumns(t);
  return t;
}

// The letters' rows in turn, each value moved by a normal jitter of sd 0.1
// (the values are small integers).
inline Table Letters(const std::string& csv, std::size_t rows, std::uint64_t seed) {
  Table source;
  source.inputs = 16;
  std::ifstream in(csv);
  std::string line;
  while (std::getline(in, line)) {
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    double v = 0;
    for (std::uint32_t f = 0; f < 16; ++f) {
      fields >> v;
      source.x.push_back(v);
    }
    int cls = 0;
    fields >> cls;
    source.classes.push_back(cls);
  }
  Table t;
  t.inputs = 16;
  if (source.rows() == 0) return t;
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> jitter(0.0, 0.1);
  for (std::size_t k = 0; k < rows; ++k) {
    const std::size_t s = k % source.rows();
    for (std::uint32_t f = 0; f < 16; ++f) t.x.push_back(source.x[s * 16 + f] + (k < source.rows() ? 0.0 : jitter(rng)));
    t.classes.push_back(source.classes[s]);
  }
  ScaleColumns(t);
  return t;
}

/// Every value rounded to 2 decimals (many ties).
inline void RoundTo2Decimals(Table& t) {
  for (double& v : t.x) v = std::round(v * 100.0) / 100.0;
}

/// The benches' kinds of data by name.
inline const std::vector<std::string>& DistributionNames() {
  static const std::vector<std::string> names = {"clusters", "centres3", "centres10", "rounded",
                                                 "wide32",   "wide64",   "letters"};
  return names;
}

/// `rows` rows of the named kind (letters from `lettersCsv`); no rows for
/// an unknown name or a missing letters file.
inline Table Distribution(const std::string& name, std::size_t rows, const std::string& lettersCsv,
                          std::uint64_t seed = 42) {
  if (name == "clusters") return Clusters(rows, 8, seed);
  if (name == "centres3") return Centres(rows, 8, 3, seed);
  if (name == "centres10") return Centres(rows, 8, 10, seed);
  if (name == "rounded") {
    Table t = Centres(rows, 8, 3, seed);
    RoundTo2Decimals(t);
    return t;
  }
  if (name == "wide32") return Centres(rows, 32, 5, seed);
  if (name == "wide64") return Centres(rows, 64, 5, seed);
  if (name == "letters") return Letters(lettersCsv, rows, seed);
  return Table{};
}

}  // namespace velk::bench
