// The fingerprint of a model file's bytes, kept in its schema file so that a
// model and a schema of different saves are never taken as one pair: the
// byte count and a 64-bit FNV-1a hash, written as "fnv1a64 SIZE HEX".
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>

namespace velk {

struct ModelFingerprint {
  std::uint64_t size = 0;
  std::uint64_t hash = 0xcbf29ce484222325ull;  // the FNV-1a offset basis

  void Add(const char* bytes, std::size_t count);
  bool operator==(const ModelFingerprint&) const = default;
};

/// The words after "model" on the schema line: "fnv1a64 SIZE HEX".
std::string FingerprintText(const ModelFingerprint& fingerprint);
/// Reads FingerprintText's three words back; nullopt when they are not that.
std::optional<ModelFingerprint> ParseFingerprint(const std::string& method, const std::string& size,
                                                 const std::string& hash);

/// The fingerprint of everything `in` holds from where it stands to its end;
/// nullopt when reading failed.
std::optional<ModelFingerprint> FingerprintOf(std::istream& in);

/// An output buffer that passes every byte on to `to` and fingerprints it.
class FingerprintingBuffer : public std::streambuf {
 public:
  explicit FingerprintingBuffer(std::streambuf* to) : to_(to) {}
  const ModelFingerprint& fingerprint() const { return fingerprint_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override { return to_->pubsync(); }

 private:
  std::streambuf* to_;
  ModelFingerprint fingerprint_;
};

}  // namespace velk
