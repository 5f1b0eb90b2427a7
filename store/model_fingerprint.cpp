// Fingerprints of model files.
#include "store/model_fingerprint.h"

#include <charconv>

#include "store/text_format.h"

namespace velk {

// Hashes bytes with 64-bit FNV-1a while counting them, and converts the result to text and back.
// Hash and size carry over between calls, so the same bytes give the same fingerprint however they
// are split into blocks. That lets a file read in blocks be compared with output fingerprinted as
// it was written.
void ModelFingerprint::Add(const char* bytes, std::size_t count) {
  std::uint64_t h = hash;
  for (std::size_t i = 0; i < count; ++i) {
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 0x100000001b3ull;  // the FNV prime
  }
  hash = h;
  size += count;
}

std::string FingerprintText(const ModelFingerprint& fingerprint) {
  return Format("fnv1a64 %llu %016llx", static_cast<unsigned long long>(fingerprint.size),
                static_cast<unsigned long long>(fingerprint.hash));
}

std::optional<ModelFingerprint> ParseFingerprint(const std::string& method, const std::string& size,
                                                 const std::string& hash) {
  if (method != "fnv1a64" || size.empty() || hash.size() != 16) return std::nullopt;
  ModelFingerprint read;
  auto [sizeEnd, sizeError] = std::from_chars(size.data(), size.data() + size.size(), read.size, 10);
  if (sizeError != std::errc() || sizeEnd != size.data() + size.size()) return std::nullopt;
  // from_chars would also take upper-case digits in base 16; only the lower-case form that
  // FingerprintText writes is accepted.
  for (char c : hash) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  auto [hashEnd, hashError] = std::from_chars(hash.data(), hash.data() + hash.size(), read.hash, 16);
  if (hashError != std::errc() || hashEnd != hash.data() + hash.size()) return std::nullopt;
  return read;
}

std::optional<ModelFingerprint> FingerprintOf(std::istream& in) {
  ModelFingerprint fingerprint;
  char block[65536];
  // The last read usually comes up short and sets the fail state, so gcount decides whether bytes
  // remain to be added. An empty stream yields size 0 and the initial hash.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    fingerprint.Add(block, static_cast<std::size_t>(in.gcount()));
    if (in.eof()) break;
  }
  if (in.bad()) return std::nullopt;
  return fingerprint;
}

FingerprintingBuffer::int_type FingerprintingBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  if (traits_type::eq_int_type(to_->sputc(byte), traits_type::eof())) return traits_type::eof();
  fingerprint_.Add(&byte, 1);
  return c;
}

std::streamsize FingerprintingBuffer::xsputn(const char* s, std::streamsize n) {
  // Only the bytes `to_` accepted are hashed, so a short write leaves the fingerprint matching
  // what was passed on.
  const std::streamsize written = to_->sputn(s, n);
  if (written > 0) fingerprint_.Add(s, static_cast<std::size_t>(written));
  return written;
}

}  // namespace velk
