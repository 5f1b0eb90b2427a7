// The plan file: a heading, the run's sources and settings, then one record
// per job.
#include "experiments/jobs/job_plan.h"

#include <algorithm>
#include <iterator>

#include "experiments/jobs/job_fields.h"
#include "experiments/jobs/job_plan_checks.h"
#include "experiments/parameter_limits.h"
#include "store/capacity.h"
#include "store/input_file.h"
#include "store/text_format.h"

namespace velk {
namespace {

// Turns a plan into text and back, and divides its units among jobs. WriteJobPlan and ReadBody go
// through the same records in the same order: heading, kind, source, result, settings, the
// optional records, those of the kind, and the end; a change to one needs the same change in the
// other. ReadJobPlan tests the first bytes, ReadJobPlanText parses into a local plan and checks
// its settings and runs, and only then is the caller's plan replaced. The unit and job methods
// compute their answers from the chunk and keep no state.
constexpr const char* kHeading = "velk-job-plan";
// Version 2 fingerprints every data set of a batch; a version 1 plan of a
// random test or cross-validation reads as before.
constexpr std::uint64_t kVersion = 2;
// Plans from this version up to kVersion are read; a number outside that range fails in ReadBody.
constexpr std::uint64_t kOldestVersion = 1;
constexpr std::size_t kLongestText = 1u << 20;

// ReadBody compares against the same words, so a new kind needs its word in both places, and one
// of at most 16 bytes.
const char* KindWord(JobKind kind) {
  switch (kind) {
    case JobKind::RandomTest: return "randomtest";
    case JobKind::Batch: return "batch";
    case JobKind::CrossValidation: return "cv";
  }
  return "";
}

// Passing through 32 bits keeps negative settings readable: -1 is written as 4294967295 and Signed
// turns it back. Widened straight to 64 bits, it would exceed the limit of the 32-bit reader.
std::uint64_t Bits(int value) { return static_cast<std::uint32_t>(value); }
int Signed(std::uint32_t bits) { return static_cast<int>(bits); }

void WriteSettings(JobFieldWriter& w, const Settings& s) {
  // The fields carry no names, so their order is the format; ReadSettings must take them in the
  // same one.
  w.Key("settings").Real(s.EPSILON).Real(s.DELTA).Real(s.ALPHA);
  w.Number(Bits(Number(s.LEARN_MODE))).Number(Bits(Number(s.DistanceMeasure))).Number(Bits(s.DisplayInfo)).Number(Bits(s.ShowFiles));
  w.Number(Bits(s.MAX_RUNS)).Number(s.PartitionStart).Number(s.PartitionEnd).Number(s.PartitionStep);
  w.Number(Bits(s.RulesImported)).Number(s.InstancesBeforeImport);
  w.End();
}

bool ReadSettings(JobFieldReader& r, Settings& s) {
  std::uint32_t mode = 0, measure = 0, display = 0, show = 0, runs = 0, imported = 0;
  // The chain stops at the first field that fails. The locals start at 0, so the assignments below
  // have defined values even then, and the result of the function tells the caller to drop them.
  r.Key("settings") && r.Real(s.EPSILON) && r.Real(s.DELTA) && r.Real(s.ALPHA) && r.Number(mode) &&
      r.Number(measure) && r.Number(display) && r.Number(show) && r.Number(runs) && r.Number(s.PartitionStart) &&
      r.Number(s.PartitionEnd) && r.Number(s.PartitionStep) && r.Number(imported) &&
      r.Number(s.InstancesBeforeImport) && r.End();
  s.LEARN_MODE = static_cast<LearnMode>(Signed(mode));
  s.DistanceMeasure = static_cast<Metric>(Signed(measure));
  s.DisplayInfo = Signed(display);
  s.ShowFiles = Signed(show);
  s.MAX_RUNS = Signed(runs);
  s.RulesImported = Signed(imported);
  // Settings no dialog could give would train in no known way.
  if (r.ok() && (mode > 1 || measure > 2)) return r.Refuse();
  return r.ok();
}

// The choices by the words the commands take for them.
void WriteDataOptions(JobFieldWriter& w, const DataOptions& o) {
  w.Key("data").Text(o.className).Text(EncodingWord(o.outputs)).Text(MissingWord(o.missing));
  w.Text(ScalingWord(o.scale)).End();
}

// The record came later than the rest: a plan without it reads as the
// choices' defaults, which every run had then.
bool ReadDataOptions(JobFieldReader& r, DataOptions& o) {
  // PeekKey is also empty after a failure, so a missing record returns r.ok() and not plain true;
  // otherwise an earlier error would pass as an absent record.
  if (r.PeekKey() != "data") return r.ok();
  std::string outputs, missing, scale;
  if (!(r.Key("data") && r.Text(o.className, kLongestText) && r.Text(outputs, 16) && r.Text(missing, 16) &&
        r.Text(scale, 16) && r.End())) {
    return false;
  }
  if (!ParseEncodingWord(outputs, o.outputs) || !ParseMissingWord(missing, o.missing) ||
      !ParseScalingWord(scale, o.scale)) {
    return r.Refuse();
  }
  return true;
}

// Written only when the fallback is a vote: a plan of the nearest instance
// keeps the bytes it had before there was a choice.
void WriteFallback(JobFieldWriter& w, const Settings& s) {
  // Votes of 0 and 1 both write no record, and both read back as 0.
  if (s.FallbackVotes >= 2) w.Key("fallback").Number(s.FallbackVotes).End();
}

bool ReadFallback(JobFieldReader& r, Settings& s) {
  s.FallbackVotes = 0;
  if (r.PeekKey() != "fallback") return r.ok();
  if (!(r.Key("fallback") && r.Number(s.FallbackVotes, kMaxFallbackVotes) && r.End())) return false;
  // A record with 0 or 1 votes is refused, since the writer leaves the record out for those
  // values.
  return s.FallbackVotes >= 2 || r.Refuse();
}

// Written only when a job takes more than one unit: a plan of one unit a job
// keeps the bytes it had before jobs took several.
void WriteChunk(JobFieldWriter& w, std::uint32_t chunk) {
  if (chunk != 1) w.Key("chunk").Number(chunk).End();
}

bool ReadChunk(JobFieldReader& r, std::uint32_t& chunk) {
  if (r.PeekKey() != "chunk") return r.ok();
  if (!(r.Key("chunk") && r.Number(chunk, kMaxJobChunk) && r.End())) return false;
  // Without the record the chunk keeps the default of the plan, 1. A stored 0 is refused, as a job
  // has to take at least one unit.
  return chunk >= 1 || r.Refuse();
}

// Reads one run of a random test. The pool's size must be known first, as it limits both the
// number of rows and each row's index.
bool ReadRun(JobFieldReader& r, std::uint32_t poolCount, PlannedRun& run) {
  std::uint32_t count = 0;
  if (!(r.Key("run") && r.Number(run.partitionSize, 100) && r.Number(run.run) && r.Number(run.stateBefore) &&
        r.Number(count, poolCount))) {
    return false;
  }
  // Each row takes two bytes at least: the count can not run ahead of them.
  if (count > r.Remaining() / 2) return r.Refuse();
  run.drawn.resize(count);
  for (std::uint32_t& row : run.drawn) {
    // For an empty pool the count is 0 as well, so this loop does not run and poolCount - 1 is not
    // used in its wrapped form.
    if (!r.Number(row, poolCount - 1)) return false;
  }
  // A training part names each pool row at most once.
  std::vector<std::uint32_t> sorted = run.drawn;
  // The duplicates are looked for in a sorted copy because run.drawn has to keep the order drawn.
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return r.Refuse();
  return r.End();
}

bool ReadBody(JobFieldReader& r, JobPlan& plan, std::uint64_t& version) {
  std::string kind;
  if (!(r.Key(kHeading) && r.Number(version, kVersion) && r.End() && version >= kOldestVersion)) return false;
  if (!(r.Key("kind") && r.Text(kind, 16) && r.End())) return false;
  if (kind == "randomtest") {
    plan.kind = JobKind::RandomTest;
  } else if (kind == "batch") {
    plan.kind = JobKind::Batch;
  } else if (kind == "cv") {
    plan.kind = JobKind::CrossValidation;
  } else {
    return r.Refuse();
  }
  // The three optional records are recognised by peeking at the next key, so they are found only
  // in this order, between the settings and the records of the kind.
  if (!(r.Key("source") && r.Text(plan.source, kLongestText) && r.Number(plan.sourceFingerprint) && r.End() &&
        r.Key("result") && r.Text(plan.resultBase, kLongestText) && r.End() && ReadSettings(r, plan.settings) &&
        ReadDataOptions(r, plan.dataOptions) && ReadFallback(r, plan.settings) && ReadChunk(r, plan.chunk))) {
    return false;
  }
  // In spite of its name this holds the number of runs or entries in the file. With 10 runs and a
  // chunk of 3 the field is 10, while JobCount gives 4.
  std::uint32_t jobs = 0;
  switch (plan.kind) {
    case JobKind::RandomTest:
      if (!(r.Key("draws") && r.Number(plan.stateBefore) && r.Number(plan.stateAfter) &&
            r.Number(plan.poolCount, kInstanceCapacity) && r.Number(jobs) && r.End())) {
        return false;
      }
      // The runs are appended as they are read and nothing is reserved from the count, so a count
      // that is too large fails at the first missing record.
      for (std::uint32_t j = 0; j < jobs; ++j) {
        PlannedRun run;
        if (!ReadRun(r, plan.poolCount, run)) return false;
        plan.runs.push_back(std::move(run));
      }
      break;
    case JobKind::Batch:
      if (!(r.Key("entries") && r.Number(jobs) && r.End())) return false;
      // A plan of version 1 fingerprints no entry: it is refused whole below.
      if (version < 2) return true;
      for (std::uint32_t j = 0; j < jobs; ++j) {
        std::string name;
        std::uint64_t fingerprint = 0;
        if (!(r.Key("entry") && r.Text(name, 4096) && r.Number(fingerprint) && r.End())) return false;
        plan.entries.push_back(std::move(name));
        plan.entryFingerprints.push_back(fingerprint);
      }
      break;
    case JobKind::CrossValidation: {
      std::uint32_t examples = 0;
      if (!(r.Key("folds") && r.Number(plan.assignment.folds, kMaxFolds) && r.Number(examples, kInstanceCapacity) &&
            r.Text(plan.heading, kLongestText) && r.End() && r.Key("fold-of"))) {
        return false;
      }
      // One fold a field of two bytes at least, read before it is kept.
      if (examples > r.Remaining() / 2) return r.Refuse();
      // Folds are numbered from 1, so slot 0 stays unused. The number of folds was limited by
      // kMaxFolds above, which bounds this allocation.
      std::vector<char> used(plan.assignment.folds + 1, 0);
      plan.assignment.foldOf.resize(examples);
      for (std::uint32_t& fold : plan.assignment.foldOf) {
        if (!r.Number(fold, plan.assignment.folds) || fold == 0) return r.Refuse();
        used[fold] = 1;
      }
      if (!r.End() || plan.assignment.folds < kMinFolds) return r.Refuse();
      // Each fold needs at least one example: 3 folds with the assignment 1 1 3 are refused
      // because fold 2 is empty.
      for (std::uint32_t f = 1; f <= plan.assignment.folds; ++f) {
        if (!used[f]) return r.Refuse();
      }
      break;
    }
  }
  // The end record shows that the plan is whole: a file cut off between two records fails here,
  // and so does one with bytes after the end.
  return r.Key("end") && r.End() && r.AtEnd();
}

}  // namespace

std::uint32_t JobPlan::UnitCount() const {
  switch (kind) {
    case JobKind::RandomTest: return static_cast<std::uint32_t>(runs.size());
    case JobKind::Batch: return static_cast<std::uint32_t>(entries.size());
    case JobKind::CrossValidation: return assignment.folds;
  }
  return 0;
}

std::uint32_t JobPlan::JobCount() const {
  const std::uint32_t units = UnitCount();
  const std::uint32_t each = std::max(chunk, 1u);
  // The last job takes the remainder: 10 units in chunks of 3 give 3 full jobs and one more, so 4.
  // Dividing first avoids the sum of units and chunk, which could overflow. No units give no jobs.
  return units / each + (units % each != 0 ? 1 : 0);
}

std::uint32_t JobPlan::FirstUnit(std::uint32_t job) const {
  // For a job outside the plan this gives 1 and LastUnit gives 0, so a loop from first to last
  // does nothing.
  if (job < 1 || job > JobCount()) return 1;
  return (job - 1) * std::max(chunk, 1u) + 1;
}

std::uint32_t JobPlan::LastUnit(std::uint32_t job) const {
  if (job < 1 || job > JobCount()) return 0;
  // The minimum cuts off the last job: for 10 units in chunks of 3, job 4 starts at 3 * 3 + 1 = 10
  // and ends at min(12, 10) = 10.
  return std::min(job * std::max(chunk, 1u), UnitCount());
}

// The inverse of FirstUnit and LastUnit: with chunks of 3, unit 10 belongs to job 9 / 3 + 1 = 4.
// Unit 0 gives 0; the upper end is not checked, so the caller passes a unit that the plan has.
std::uint32_t JobPlan::JobOfUnit(std::uint32_t unit) const { return unit < 1 ? 0 : (unit - 1) / std::max(chunk, 1u) + 1; }

// Gathers the whole plan in memory and sends it to the stream in one piece. The newest version
// number is written, whatever version the plan was read from.
void WriteJobPlan(std::ostream& out, const JobPlan& plan) {
  JobFieldWriter w;
  w.Key(kHeading).Number(kVersion).End();
  w.Key("kind").Text(KindWord(plan.kind)).End();
  w.Key("source").Text(plan.source).Number(plan.sourceFingerprint).End();
  w.Key("result").Text(plan.resultBase).End();
  WriteSettings(w, plan.settings);
  WriteDataOptions(w, plan.dataOptions);
  WriteFallback(w, plan.settings);
  WriteChunk(w, plan.chunk);
  switch (plan.kind) {
    case JobKind::RandomTest:
      w.Key("draws").Number(plan.stateBefore).Number(plan.stateAfter).Number(plan.poolCount).Number(plan.runs.size());
      w.End();
      for (const PlannedRun& run : plan.runs) {
        w.Key("run").Number(run.partitionSize).Number(run.run).Number(run.stateBefore).Number(run.drawn.size());
        for (const std::uint32_t row : run.drawn) w.Number(row);
        w.End();
      }
      break;
    case JobKind::Batch:
      w.Key("entries").Number(plan.entries.size()).End();
      for (std::size_t k = 0; k < plan.entries.size(); ++k) {
        // An entry that has no fingerprint gets 0, so each entry record has both its fields and
        // the two vectors come back with equal lengths.
        const std::uint64_t fingerprint = k < plan.entryFingerprints.size() ? plan.entryFingerprints[k] : 0;
        w.Key("entry").Text(plan.entries[k]).Number(fingerprint).End();
      }
      break;
    case JobKind::CrossValidation:
      w.Key("folds").Number(plan.assignment.folds).Number(plan.assignment.foldOf.size()).Text(plan.heading).End();
      // One record holds the folds of all examples, in the order of the instances; the number of
      // fields is the one given in the folds record above.
      w.Key("fold-of");
      for (const std::uint32_t fold : plan.assignment.foldOf) w.Number(fold);
      w.End();
      break;
  }
  w.Key("end").End();
  out << w.text();
}

bool StartsAsJobPlan(std::string_view start) {
  // This is kHeading and the blank after it, so the two must change together. A start shorter than
  // that is compared as far as it goes: "velk" can still begin a plan, and so can an empty start.
  const std::string_view heading = "velk-job-plan ";
  const std::size_t n = std::min(start.size(), heading.size());
  return start.substr(0, n) == heading.substr(0, n);
}

Status ReadJobPlanText(std::string_view text, const std::string& fileName, JobPlan& plan) {
  JobFieldReader reader(text);
  JobPlan read;
  std::uint64_t version = 0;
  // Parsing goes into a local plan, so a damaged file leaves the caller's plan untouched. The
  // reader stays on the line where it failed, which the message names.
  if (!ReadBody(reader, read, version)) {
    return Status::Fail(
        Format("The job plan \"%s\" is damaged at line %ld.", fileName.c_str(), reader.line()));
  }
  // ReadBody lets such a plan through with its entries unread, so that it gets this message and is
  // not called damaged.
  if (version < 2 && read.kind == JobKind::Batch) {
    return Status::Fail(Format("The job plan \"%s\" was written by an earlier velk that did not fingerprint the "
                               "data sets of a batch: plan the jobs again.",
                               fileName.c_str()));
  }
  if (const std::string fault = PlanSettingsFault(read.kind, read.settings); !fault.empty()) {
    return Status::Fail(Format("The job plan \"%s\" holds a setting the dialogs do not keep: %s.",
                               fileName.c_str(), fault.c_str()));
  }
  // The records can each be well formed and still not agree with one another, so the plan is
  // checked as a whole once the settings have passed.
  if (const std::string fault = PlanRunsFault(read); !fault.empty()) {
    return Status::Fail(Format("The job plan \"%s\" does not hold together: %s.", fileName.c_str(), fault.c_str()));
  }
  plan = std::move(read);
  return Status::Ok();
}

Status ReadJobPlan(std::istream& in, const std::string& fileName, JobPlan& plan) {
  // The heading first: a file that is no plan is refused before it is read.
  char start[14] = {};
  in.read(start, sizeof start);
  const std::string_view head(start, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return CannotRead("job plan", fileName);
  // The length is tested as well because StartsAsJobPlan accepts a shorter start: a file holding
  // only "velk" passes the first test and is refused by the second.
  if (!StartsAsJobPlan(head) || head.size() < sizeof start) {
    return Status::Fail(Format("The job plan \"%s\" is damaged at line 1.", fileName.c_str()));
  }
  // The first 14 bytes are already taken from the stream, so the text starts with them and the
  // rest is appended; the parser needs the heading too.
  std::string text(head);
  text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return CannotRead("job plan", fileName);
  return ReadJobPlanText(text, fileName, plan);
}

}  // namespace velk
