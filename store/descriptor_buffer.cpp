// Buffered writes to a file descriptor, retried on interruption and on
// partial writes.
#include "store/descriptor_buffer.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace velk {

// Collects output in buffer_ and hands it to write(2) through Drain and WriteAll, on which
// overflow, sync and xsputn all rest. Once a write fails, error_ makes every later one fail too.
// Destruction writes nothing, so the stream must be flushed before the descriptor is closed.
DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

bool DescriptorBuffer::WriteAll(const char* data, std::size_t size) {
  if (error_ != 0) return false;
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (written == 0) {
      error_ = EIO;
      return false;
    }
    // A write may take only part: if 60 of 100 bytes went out, the loop goes on with the other 40.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool DescriptorBuffer::Drain() {
  const auto pending = static_cast<std::size_t>(pptr() - pbase());
  const bool ok = WriteAll(pbase(), pending);
  // The buffer is emptied even after a failure; those bytes are lost, and error_ tells of it.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return ok;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // Called without a character, this only drains; returning eof here would mean failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorBuffer::sync() { return Drain() ? 0 : -1; }

std::streamsize DescriptorBuffer::xsputn(const char* text, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  const auto room = static_cast<std::size_t>(epptr() - pptr());
  if (size <= room) {
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(size));
    return count;
  }
  // A long text goes straight to the file once the buffer is empty.
  if (!Drain()) return 0;
  if (size < buffer_.size()) {
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(size));
    return count;
  }
  return WriteAll(text, size) ? count : 0;
}

}  // namespace velk
