// Grouping rows by output vector.
#include "shell/plot/example_classes.h"

#include <cstdio>
#include <map>

namespace velk {

// Groups table rows by exact equality of their output vectors. One ordered map serves twice: while
// the rows are read it numbers classes by first appearance, and walked afterwards in sorted order
// it ranks them for their colours.
std::string ClassLabel(const double* outputs, std::uint32_t numOutputs) {
  std::string label;
  char buffer[32];
  for (std::uint32_t o = 0; o < numOutputs; ++o) {
    std::snprintf(buffer, sizeof buffer, "%g", outputs[o]);
    if (o > 0) label += ' ';
    label += buffer;
  }
  return label;
}

ExampleClasses ClassesOf(const InstanceTable& table, const std::function<std::string(const double*)>& name,
                         const std::function<long(const double*)>& index) {
  ExampleClasses classes;
  classes.classOf.resize(table.NumInstances);
  std::map<std::vector<double>, std::uint32_t> numbers;
  std::vector<double> key(table.NumOutputs);
  for (std::uint32_t k = 0; k < table.NumInstances; ++k) {
    key.assign(table.outputs(k), table.outputs(k) + table.NumOutputs);
    // labels.size() is the next free class number and is stored only when the key is new. Rows
    // with the single outputs 2, 1, 2 get classes 0, 1, 0 and counts 2 and 1.
    auto [it, added] = numbers.try_emplace(key, static_cast<std::uint32_t>(classes.labels.size()));
    if (added) {
      std::string label = name ? name(table.outputs(k)) : std::string();
      classes.labels.push_back(label.empty() ? ClassLabel(table.outputs(k), table.NumOutputs) : label);
      classes.counts.push_back(0);
    }
    classes.classOf[k] = it->second;
    ++classes.counts[it->second];
  }
  classes.colourKeys.resize(classes.labels.size());
  std::uint32_t rank = 0;
  for (const auto& [outputs, number] : numbers) {
    const long value = index ? index(outputs.data()) : -1;
    // The rank follows the sorted vectors, not the row order: for outputs 2, 1, 2 class 0 gets
    // rank 1 and class 1 gets rank 0. A negative index also selects the rank.
    classes.colourKeys[number] = value >= 0 ? static_cast<std::uint32_t>(value) : rank;
    ++rank;
  }
  return classes;
}

}  // namespace velk
