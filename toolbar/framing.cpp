/*
 * Turns the incoming byte stream into length-prefixed messages and builds outgoing frames.
 * FrameReader buffers what Append gets, and Next takes whole messages off the front of that
 * buffer. For an oversized frame, Next records how many bytes are still to come in skipLeft_, and
 * Append then drops them.
 */
#include "toolbar/framing.h"

#include <algorithm>
#include <cstring>

namespace keyward::formtab {

void FrameReader::Append(const char* bytes, std::size_t count) {
  // Bytes still owed to a refused message are dropped here, so only the bytes after it are
  // buffered.
  const std::size_t skipped = std::min(skipLeft_, count);
  skipLeft_ -= skipped;
  buffer_.append(bytes + skipped, count - skipped);
}

FrameReader::Status FrameReader::Next(std::string& message) {
  std::uint32_t length = 0;
  if (buffer_.size() < sizeof length) return Status::NeedMore;
  std::memcpy(&length, buffer_.data(), sizeof length);
  if (length > kMaxIncomingMessage) {
    // For example, a 10 MB length with 1 KB buffered after it: that 1 KB is erased now, and
    // skipLeft_ keeps the remainder.
    const std::size_t here = std::min<std::size_t>(buffer_.size() - sizeof length, length);
    skipLeft_ = length - here;
    buffer_.erase(0, sizeof length + here);
    message.clear();
    return Status::TooLarge;
  }
  if (buffer_.size() - sizeof length < length) return Status::NeedMore;
  message.assign(buffer_, sizeof length, length);
  buffer_.erase(0, sizeof length + length);
  return Status::Message;
}

std::optional<std::string> EncodeFrame(std::string_view message) {
  if (message.size() > kMaxOutgoingMessage) return std::nullopt;
  // The length fits in 32 bits, since kMaxOutgoingMessage is under 1 MB.
  const auto length = static_cast<std::uint32_t>(message.size());
  std::string frame(sizeof length, '\0');
  std::memcpy(frame.data(), &length, sizeof length);
  frame.append(message);
  return frame;
}

}  // namespace keyward::formtab
