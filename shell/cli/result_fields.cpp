// Result figures in JSON, field by field, from the figures of the shown box.
#include "shell/cli/result_fields.h"

#include <string>
#include <variant>

#include "experiments/result_figures.h"
#include "shell/cli/json_line.h"

namespace velk::cli {
namespace {

// Turns the figures of the box being shown into fields of that box's JSON line. AddResultFields
// fetches them from the application and visits the variant with Fields, whose overloads choose the
// writer for the kind of result it holds. The writers add single figures straight to the caller's
// line. Lists are built as text first, with nested objects rendered by a JsonLine of their own,
// and go in through AddRaw as finished JSON. No state is kept between calls.
const char* ModeName(LearnMode learnMode) { return learnMode == LearnMode::Velk2 ? "VELK-2" : "VELK-1"; }

void AddTraining(const TrainingResult& r, JsonLine& line) {
  line.Add("mode", ModeName(r.heading.mode))
      .Add("instances", r.instances)
      .Add("inputs", r.inputs)
      .Add("outputs", r.outputs)
      .Add("removed", r.removed)
      .Add("kept", r.kept())
      .Add("features", r.features);
}

std::string RunsJson(const PartitionSizeFigures& size) {
  std::string runs = "[";
  for (const RunFigures& r : size.runs) {
    // A length above 1 means that something already follows the opening bracket, so a comma is
    // due. A size without runs gives "[]".
    if (runs.size() > 1) runs += ", ";
    runs += JsonLine().Add("accuracy", r.accuracy).Add("kept", r.kept).Add("tested", r.tested).Add("errors", r.errors).str();
  }
  return runs + "]";
}

void AddRandomTest(const RandomTestResult& result, JsonLine& line) {
  std::string sizes = "[";
  for (const PartitionSizeFigures& size : result.figures.sizes) {
    if (sizes.size() > 1) sizes += ", ";
    // Each partition size becomes one object that carries its own runs as a nested array, so
    // RunsJson has to return complete JSON, brackets included.
    sizes += JsonLine()
                 .Add("partitionSize", size.partitionSize)
                 .Add("averageAccuracy", size.averageAccuracy)
                 .AddRaw("runs", RunsJson(size))
                 .str();
  }
  line.AddRaw("sizes", sizes + "]");
}

void AddBatch(const BatchResult& result, JsonLine& line) {
  std::string sets = "[";
  for (const BatchDataSetFigures& d : result.figures.dataSets) {
    if (sets.size() > 1) sets += ", ";
    sets += JsonLine().Add("name", d.name).Add("instances", d.instances).Add("kept", d.kept).str();
  }
  line.AddRaw("dataSets", sets + "]");
}

// The classes by their labels, the matrix (rows actual, columns predicted,
// the last column unclassified) and each class's figures.
void AddMatrix(const ConfusionMatrix& matrix, const PerClassFigures& figures, JsonLine& line) {
  std::string classes = "[", rows = "[", perClass = "[";
  for (std::size_t c = 0; c < matrix.labels.size(); ++c) {
    if (c > 0) classes += ", ";
    classes += JsonString(matrix.labels[c]);
  }
  // The bounds come from the matrix and its rows, not from the labels, so the extra unclassified
  // column is written too: three classes give rows of four numbers.
  for (std::size_t r = 0; r < matrix.counts.size(); ++r) {
    if (r > 0) rows += ", ";
    rows += "[";
    for (std::size_t c = 0; c < matrix.counts[r].size(); ++c) {
      // The index decides here, because `rows` already holds the text of earlier rows and its
      // length says nothing about this one.
      if (c > 0) rows += ", ";
      rows += std::to_string(matrix.counts[r][c]);
    }
    rows += "]";
  }
  for (const ClassFigures& f : figures.classes) {
    if (perClass.size() > 1) perClass += ", ";
    perClass += JsonLine()
                    .Add("class", f.label)
                    .Add("precision", f.precision)
                    .Add("recall", f.recall)
                    .Add("f1", f.f1)
                    .Add("support", f.support)
                    .str();
  }
  line.AddRaw("classes", classes + "]").AddRaw("matrix", rows + "]").AddRaw("perClass", perClass + "]");
}

void AddTest(const TestResult& r, JsonLine& line) {
  line.Add("mode", ModeName(r.heading.mode))
      .Add("tested", r.tested)
      .Add("errors", r.errors)
      .Add("accuracy", r.accuracy);
  // A test without a matrix gets no "classes", "matrix" or "perClass" field, so a reader of the
  // line must treat these three as optional.
  if (!r.matrix.counts.empty()) AddMatrix(r.matrix, r.perClass, line);
}

void AddCrossValidation(const CrossValidationResult& result, JsonLine& line) {
  std::string folds = "[";
  for (const FoldFigures& f : result.figures.folds) {
    if (folds.size() > 1) folds += ", ";
    folds += JsonLine()
                 .Add("fold", f.fold)
                 .Add("tested", f.tested)
                 .Add("errors", f.errors)
                 .Add("accuracy", f.accuracy)
                 .Add("kept", f.kept)
                 .str();
  }
  line.Add("folding", result.figures.folding)
      .Add("tested", result.tested)
      .Add("errors", result.errors)
      .AddRaw("folds", folds + "]");
  // Added without the check AddTest makes: an empty matrix would still give the three fields, as
  // empty arrays.
  AddMatrix(result.matrix, result.perClass, line);
}

// Each kind of result its fields.
struct Fields {
  // A reference, so the const operators below can still add to the caller's line. It must outlive
  // the visit.
  JsonLine& line;
  // std::visit needs an overload for every alternative; the empty one adds nothing.
  void operator()(std::monostate) const {}
  void operator()(const TrainingResult& r) const { AddTraining(r, line); }
  void operator()(const TestResult& r) const { AddTest(r, line); }
  void operator()(const CrossValidationResult& r) const { AddCrossValidation(r, line); }
  void operator()(const RandomTestResult& r) const { AddRandomTest(r, line); }
  void operator()(const BatchResult& r) const { AddBatch(r, line); }
};

}  // namespace

void AddResultFields(const Application& app, JsonLine& line) {
  // A null pointer means the box has no figures, and the line stays as it was.
  if (const ResultFigures* shown = app.shownFigures()) std::visit(Fields{line}, *shown);
}

}  // namespace velk::cli
