// Reading test and classification files, and the report file plumbing both
// runs share.
#include "learn/example_file.h"

#include "store/input_file.h"
#include "store/text_format.h"

namespace velk {

Status ExampleReader::ReadCount(std::uint32_t& count) {
  const std::string kind(kind_);
  if (!reader_.NextField()) {
    return Status::Fail(Format("The %s \"%s\" ends before its number of examples.", kind.c_str(), fileName_.c_str()));
  }
  switch (reader_.NextUnsigned(count)) {
    case FieldReader::Result::Ok: return Status::Ok();
    case FieldReader::Result::End:
      return Status::Fail(Format("The %s \"%s\" ends before its number of examples.", kind.c_str(), fileName_.c_str()));
    case FieldReader::Result::NotANumber:
    case FieldReader::Result::NotFinite: break;  // not given for counts
  }
  return Status::Fail(Format("The %s \"%s\" holds \"%s\" on line %ld where its number of examples should be.",
                             kind.c_str(), fileName_.c_str(), reader_.field().c_str(), reader_.line()));
}

Status ExampleReader::ReadExample(std::uint32_t example, std::uint32_t count, double* values, std::uint32_t numValues) {
  for (std::uint32_t k = 0; k < numValues; ++k) {
    float value = 0.0f;
    switch (reader_.NextReal(value)) {
      case FieldReader::Result::Ok: values[k] = value; continue;
      case FieldReader::Result::End:
        return Status::Fail(Format("The %s \"%s\" ends in example %u of %u.", std::string(kind_).c_str(),
                                   fileName_.c_str(), example, count));
      case FieldReader::Result::NotANumber:
        return Status::Fail(Format("The %s \"%s\" holds \"%s\" in example %u (line %ld), which is not a number.",
                                   std::string(kind_).c_str(), fileName_.c_str(), reader_.field().c_str(), example,
                                   reader_.line()));
      case FieldReader::Result::NotFinite:
        return Status::Fail(Format("The %s \"%s\" holds \"%s\" in example %u (line %ld), which is not a finite "
                                   "single-precision number.",
                                   std::string(kind_).c_str(), fileName_.c_str(), reader_.shownField().c_str(),
                                   example, reader_.line()));
    }
  }
  return Status::Ok();
}

Status OpenExampleFile(std::ifstream& in, const std::string& fileName, std::string_view kind) {
  if (!OpenInputFile(in, fileName)) return Status::Fail(Format("Can not open the %s \"%s\".", std::string(kind).c_str(), fileName.c_str()));
  return Status::Ok();
}

Status CreateReport(std::ofstream& out, const std::string& fileName) {
  out.open(fileName, std::ios::out | std::ios::trunc);
  if (!out) return Status::Fail(Format("Can not create the report \"%s\".", fileName.c_str()));
  return Status::Ok();
}

Status WriteReport(std::ostream& out, const std::string& fileName, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) return Status::Fail(Format("Can not write the report \"%s\".", fileName.c_str()));
  return Status::Ok();
}

Status FinishReport(std::ostream& out, const std::string& fileName) {
  out.flush();
  if (!out) return Status::Fail(Format("Can not write the report \"%s\".", fileName.c_str()));
  return Status::Ok();
}

}  // namespace velk
