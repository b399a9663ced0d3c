#pragma once
// The browser's native messaging frames: a 4-byte length in the machine's
// byte order, then that many bytes of UTF-8 JSON, in both directions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keyward::formtab {

// What the browser may send: a page's snapshot fits many times over; a
// length beyond it means the stream is not what we expect, and is refused.
inline constexpr std::uint32_t kMaxIncomingMessage = 8u << 20;
// What the browser accepts from a host: less than 1 MB.
inline constexpr std::size_t kMaxOutgoingMessage = (1u << 20) - 1;

// Cuts a byte stream, arriving in pieces of any size, into messages.
class FrameReader {
 public:
  enum class Status { Message, NeedMore, TooLarge };

  void Append(const char* bytes, std::size_t count) { buffer_.append(bytes, count); }
  // The next whole message into message (Message); NeedMore until one has
  // arrived; TooLarge when its length passes kMaxIncomingMessage (the stream
  // cannot be followed any further).
  Status Next(std::string& message);

 private:
  std::string buffer_;
};

// The frame of a message; nothing when it is too long for the browser.
std::optional<std::string> EncodeFrame(std::string_view message);

}  // namespace keyward::formtab
