#pragma once
// The browser's native messaging frames: a 4-byte length in the machine's
// byte order, then that many bytes of UTF-8 JSON, in both directions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keyward::formtab {

// What the browser may send: a page's snapshot, cut by the extension, fits
// many times over; a longer message is skipped and answered with an error.
inline constexpr std::uint32_t kMaxIncomingMessage = 8u << 20;
// What the browser accepts from a host: less than 1 MB.
inline constexpr std::size_t kMaxOutgoingMessage = (1u << 20) - 1;

// Cuts a byte stream, arriving in pieces of any size, into messages.
class FrameReader {
 public:
  enum class Status { Message, NeedMore, TooLarge };

  void Append(const char* bytes, std::size_t count);
  // The next whole message into message (Message); NeedMore until one has
  // arrived; TooLarge once for a message whose length passes
  // kMaxIncomingMessage: its bytes are dropped as they arrive, never held,
  // and the messages after it come out as usual.
  Status Next(std::string& message);

 private:
  std::string buffer_;
  std::size_t skipLeft_ = 0;  // bytes of a refused message still to come
};

// The frame of a message; nothing when it is too long for the browser.
std::optional<std::string> EncodeFrame(std::string_view message);

}  // namespace keyward::formtab
