// The job result file: a heading, the outcome, the figures, the texts, the
// confusion cells and, for the last job, the trained rows.
#include "experiments/jobs/job_result.h"

#include <iterator>

#include "experiments/jobs/job_fields.h"
#include "store/capacity.h"
#include "store/text_format.h"

namespace velk {
namespace {

constexpr const char* kHeading = "velk-job-result";
// Version 2 ends in a checksum of everything before it.
constexpr std::uint64_t kVersion = 2;
constexpr std::size_t kLongestMessage = 1u << 20;

// A failure text the reader takes whole: a longer one is cut at a character
// and says so.
std::string Bounded(const std::string& text) {
  if (text.size() <= kLongestMessage) return text;
  std::size_t cut = kLongestMessage - 3;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

void WriteClass(JobFieldWriter& w, const ClassOutputs& outputs) {
  w.Number(outputs.size());
  for (const double v : outputs) w.Real(v);
}

bool ReadClass(JobFieldReader& r, ClassOutputs& outputs) {
  std::uint32_t count = 0;
  if (!r.Number(count, kOutputCapacity)) return false;
  if (count > r.Remaining() / 2) return r.Refuse();
  outputs.resize(count);
  for (double& v : outputs) {
    if (!r.Real(v)) return false;
  }
  return true;
}

bool ReadCells(JobFieldReader& r, ConfusionTally& tally) {
  std::uint32_t cells = 0;
  std::uint64_t examples = 0;
  if (!(r.Key("cells") && r.Number(cells) && r.End())) return false;
  for (std::uint32_t c = 0; c < cells; ++c) {
    ClassOutputs actual, predicted;
    std::uint32_t classified = 0, count = 0;
    if (!(r.Key("cell") && ReadClass(r, actual) && r.Number(classified, 1))) return false;
    if (classified && !ReadClass(r, predicted)) return false;
    if (!(r.Number(count, kInstanceCapacity) && r.End())) return false;
    // No test holds more examples than a table holds rows.
    examples += count;
    if ((classified && predicted.size() != actual.size()) || examples > kInstanceCapacity) return r.Refuse();
    // A correct example counts on its own class's diagonal, so a cell is
    // rebuilt by recording its pair that many times.
    for (std::uint32_t k = 0; k < count; ++k) {
      tally.Record(actual, classified ? predicted.data() : nullptr, classified && predicted == actual);
    }
  }
  return true;
}

bool ReadTable(JobFieldReader& r, TrainedRows& table) {
  if (!(r.Key("table") && r.Number(table.rows, kInstanceCapacity) && r.Number(table.numInputs, kInputCapacity) &&
        r.End())) {
    return false;
  }
  // A row takes eight bytes at least and a radius two: the counts can not
  // run ahead of the data that fills them.
  const std::size_t remaining = r.Remaining();
  if (table.rows > remaining / 8 || std::size_t{table.rows} * table.numInputs > remaining / 2) return r.Refuse();
  table.radii.resize(std::size_t{table.rows} * table.numInputs);
  table.active.resize(table.rows);
  table.processed.resize(table.rows);
  for (std::uint32_t k = 0; k < table.rows; ++k) {
    std::uint32_t active = 0, processed = 0;
    if (!(r.Key("row") && r.Number(active, 1) && r.Number(processed, 1))) return false;
    table.active[k] = static_cast<int>(active);
    table.processed[k] = static_cast<int>(processed);
    for (std::uint32_t j = 0; j < table.numInputs; ++j) {
      if (!r.Real(table.radii[std::size_t{k} * table.numInputs + j])) return false;
    }
    if (!r.End()) return false;
  }
  return true;
}

bool ReadBody(JobFieldReader& r, JobResult& result, std::uint64_t& version) {
  // Where this result begins: results may follow one another in one text.
  const std::size_t start = r.Read().size();
  if (!(r.Key(kHeading) && r.Number(version, kVersion) && r.End())) return false;
  if (version != kVersion) return true;
  if (!(r.Key("job") && r.Number(result.planFingerprint) && r.Number(result.job) && r.Number(result.stage, 3) &&
        r.End())) {
    return false;
  }
  if (r.PeekKey() == "failure") {
    Message m;
    std::uint32_t icon = 0;
    if (!(r.Key("failure") && r.Text(m.text, kLongestMessage) && r.Text(m.caption, kLongestMessage) &&
          r.Number(icon, static_cast<std::uint32_t>(MessageIcon::None)) && r.End())) {
      return false;
    }
    m.icon = static_cast<MessageIcon>(icon);
    result.failure = std::move(m);
  }
  ResultValues& v = result.results;
  if (!(r.Key("figures") && r.Number(v.NumRemoved) && r.Number(v.NumTested) && r.Number(v.NumErrors) &&
        r.Real(v.TestAccuracy) && r.Number(result.instances) && r.Number(result.kept) && r.End())) {
    return false;
  }
  if (!(r.Key("log") && r.Text(result.log) && r.End() && r.Key("report") && r.Text(result.report) && r.End() &&
        r.Key("model") && r.Text(result.model) && r.End() && ReadCells(r, result.tally))) {
    return false;
  }
  // Results written before folds kept their predictions have none.
  if (r.PeekKey() == "predictions" && !(r.Key("predictions") && r.Text(result.predictions) && r.End())) return false;
  if (r.PeekKey() == "table") {
    TrainedRows table;
    if (!ReadTable(r, table)) return false;
    result.table = std::move(table);
  }
  // The checksum covers every byte of the result before its record.
  const std::uint64_t computed = Fingerprint(r.Read().substr(start));
  std::uint64_t checksum = 0;
  if (!(r.Key("checksum") && r.Number(checksum) && r.End())) return false;
  if (checksum != computed) return r.Refuse();
  return r.Key("end") && r.End();
}

Status EarlierVersion(const std::string& fileName) {
  return Status::Fail(Format("The job result \"%s\" was written by an earlier velk and carries no checksum: "
                             "run its job again.",
                             fileName.c_str()));
}

Status Damaged(const std::string& fileName, const JobFieldReader& reader) {
  return Status::Fail(Format("The job result \"%s\" is damaged at line %ld.", fileName.c_str(), reader.line()));
}

}  // namespace

TrainedRows TrainedRowsOf(const InstanceTable& table) {
  TrainedRows rows;
  rows.rows = table.NumInstances;
  rows.numInputs = table.NumInputs;
  rows.radii = table.radiusValues;
  rows.active.assign(table.activeFlags.begin(), table.activeFlags.begin() + rows.rows);
  rows.processed.assign(table.processedFlags.begin(), table.processedFlags.begin() + rows.rows);
  return rows;
}

void WriteJobResult(std::ostream& out, const JobResult& result) {
  JobFieldWriter w;
  w.Key(kHeading).Number(kVersion).End();
  w.Key("job").Number(result.planFingerprint).Number(result.job).Number(result.stage).End();
  if (result.failure) {
    // The reason goes with the text: the merge shows what the job saw.
    w.Key("failure").Text(Bounded(ShownText(*result.failure))).Text(Bounded(result.failure->caption));
    w.Number(static_cast<std::uint32_t>(result.failure->icon)).End();
  }
  const ResultValues& v = result.results;
  w.Key("figures").Number(v.NumRemoved).Number(v.NumTested).Number(v.NumErrors).Real(v.TestAccuracy);
  w.Number(result.instances).Number(result.kept).End();
  w.Key("log").Text(result.log).End();
  w.Key("report").Text(result.report).End();
  w.Key("model").Text(result.model).End();
  w.Key("cells").Number(result.tally.cells().size()).End();
  for (const auto& [cell, count] : result.tally.cells()) {
    w.Key("cell");
    WriteClass(w, cell.first);
    w.Number(cell.second ? 1 : 0);
    if (cell.second) WriteClass(w, *cell.second);
    w.Number(count).End();
  }
  if (!result.predictions.empty()) w.Key("predictions").Text(result.predictions).End();
  if (result.table) {
    const TrainedRows& t = *result.table;
    w.Key("table").Number(t.rows).Number(t.numInputs).End();
    for (std::uint32_t k = 0; k < t.rows; ++k) {
      w.Key("row").Number(t.active[k] ? 1 : 0).Number(t.processed[k] ? 1 : 0);
      for (std::uint32_t j = 0; j < t.numInputs; ++j) w.Real(t.radii[std::size_t{k} * t.numInputs + j]);
      w.End();
    }
  }
  const std::uint64_t checksum = Fingerprint(w.text());
  w.Key("checksum").Number(checksum).End();
  w.Key("end").End();
  out << w.text();
}

Status ReadJobResult(std::istream& in, const std::string& fileName, JobResult& result) {
  // The heading first: a file that is no result is refused before it is read.
  const std::string_view heading = "velk-job-result ";
  std::string text(heading.size(), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return Status::Fail(Format("Can not read the job result \"%s\".", fileName.c_str()));
  if (text != heading) {
    return Status::Fail(Format("The job result \"%s\" is damaged at line 1.", fileName.c_str()));
  }
  text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return Status::Fail(Format("Can not read the job result \"%s\".", fileName.c_str()));
  JobFieldReader reader(text);
  JobResult read;
  std::uint64_t version = kVersion;
  if (!ReadBody(reader, read, version)) return Damaged(fileName, reader);
  if (version != kVersion) return EarlierVersion(fileName);
  if (!reader.AtEnd()) return Damaged(fileName, reader);
  result = std::move(read);
  return Status::Ok();
}

Status ReadJobResults(std::istream& in, const std::string& fileName, std::vector<JobResult>& results) {
  // The heading first: a file that is no result is refused before it is read.
  const std::string_view heading = "velk-job-result ";
  std::string text(heading.size(), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return Status::Fail(Format("Can not read the job result \"%s\".", fileName.c_str()));
  if (text != heading) return Status::Fail(Format("The job result \"%s\" is damaged at line 1.", fileName.c_str()));
  text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return Status::Fail(Format("Can not read the job result \"%s\".", fileName.c_str()));
  JobFieldReader reader(text);
  std::vector<JobResult> read;
  // At least one result, then as many as follow.
  do {
    JobResult one;
    std::uint64_t version = kVersion;
    if (!ReadBody(reader, one, version)) return Damaged(fileName, reader);
    if (version != kVersion) return EarlierVersion(fileName);
    read.push_back(std::move(one));
  } while (!reader.AtEnd());
  results = std::move(read);
  return Status::Ok();
}

}  // namespace velk
