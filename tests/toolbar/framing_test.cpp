// The native messaging frames: messages cut anywhere by the pipe come out
// whole, a message beyond the limit is skipped without ending the stream, and
// replies the browser would refuse are never framed.
#include "toolbar/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using keyward::formtab::EncodeFrame;
using keyward::formtab::FrameReader;

// Exercises EncodeFrame and FrameReader directly: frames made by EncodeFrame are fed back in
// pieces through Append, and Next is polled until NeedMore, giving Message for each whole frame
// and TooLarge once for a frame over kMaxIncomingMessage. Framed unwraps EncodeFrame's optional,
// so it is only given messages within kMaxOutgoingMessage.
std::string Framed(const std::string& message) { return *EncodeFrame(message); }

TEST(Framing, MessagesCutAtEveryByteComeOutWholeAndInOrder) {
  // Three frames, one with an empty body and one holding a two-byte UTF-8 character, so lengths
  // count bytes and a zero length still yields a message.
  const std::string stream = Framed(R"({"seq":1})") + Framed("") + Framed(R"({"seq":2,"url":"ü"})");
  // Every piece size from 1 byte to the whole stream, so cuts fall inside headers and inside
  // bodies.
  for (size_t piece = 1; piece <= stream.size(); ++piece) {
    FrameReader reader;
    std::vector<std::string> messages;
    for (size_t at = 0; at < stream.size(); at += piece) {
      // The last piece may be shorter; min clips it to the bytes left.
      reader.Append(stream.data() + at, std::min(piece, stream.size() - at));
      std::string message;
      while (reader.Next(message) == FrameReader::Status::Message) messages.push_back(message);
    }
    ASSERT_EQ(messages, (std::vector<std::string>{R"({"seq":1})", "", R"({"seq":2,"url":"ü"})"}))
        << "pieces of " << piece;
  }
}

TEST(Framing, ALengthInTheMachinesByteOrderLeadsTheMessage) {
  const std::string frame = Framed("abc");
  std::uint32_t length = 0;
  // memcpy reads the 4 length bytes as a native uint32_t, so the expectation holds on either byte
  // order.
  std::memcpy(&length, frame.data(), 4);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(frame.substr(4), "abc");
}

TEST(Framing, AMessageBeyondTheLimitIsRefusedOnceAndSkippedAndTheNextOneComesOut) {
  // One byte over the limit, with a hand-made header since EncodeFrame refuses anything over
  // kMaxOutgoingMessage.
  const std::uint32_t length = keyward::formtab::kMaxIncomingMessage + 1;
  std::string stream(4, '\0');
  std::memcpy(stream.data(), &length, 4);
  stream.append(length, 'x');
  stream += Framed(R"({"seq":7})");
  // From header-sized pieces to very large ones, the oversized body arrives over many appends or
  // few, and TooLarge must still come exactly once.
  for (const size_t piece : {size_t{4}, size_t{65536}, size_t{1} << 24}) {
    FrameReader reader;
    std::vector<FrameReader::Status> statuses;
    std::vector<std::string> messages;
    for (size_t at = 0; at < stream.size(); at += piece) {
      reader.Append(stream.data() + at, std::min(piece, stream.size() - at));
      std::string message;
      // Drains every status until NeedMore, so a second TooLarge for the same frame would show up
      // in statuses.
      for (FrameReader::Status status; (status = reader.Next(message)) != FrameReader::Status::NeedMore;) {
        statuses.push_back(status);
        if (status == FrameReader::Status::Message) messages.push_back(message);
      }
    }
    EXPECT_EQ(statuses,
              (std::vector<FrameReader::Status>{FrameReader::Status::TooLarge, FrameReader::Status::Message}))
        << "pieces of " << piece;
    EXPECT_EQ(messages, std::vector<std::string>{R"({"seq":7})"}) << "pieces of " << piece;
  }
}

TEST(Framing, AMessageAtTheLimitIsTakenAndAnIncompleteOneWaits) {
  FrameReader reader;
  // Longer than any reply may be: framed by hand.
  const std::uint32_t length = keyward::formtab::kMaxIncomingMessage;
  std::string frame(4, '\0');
  std::memcpy(frame.data(), &length, 4);
  frame.append(length, 'x');
  // All but the last byte: Next must wait instead of returning a short message.
  reader.Append(frame.data(), frame.size() - 1);
  std::string message;
  EXPECT_EQ(reader.Next(message), FrameReader::Status::NeedMore);
  reader.Append(frame.data() + frame.size() - 1, 1);
  EXPECT_EQ(reader.Next(message), FrameReader::Status::Message);
  EXPECT_EQ(message.size(), keyward::formtab::kMaxIncomingMessage);
}

TEST(Framing, RepliesOfAMegabyteOrMoreAreNotFramed) {
  // Exactly kMaxOutgoingMessage bytes is framed, and one byte more gives no value.
  EXPECT_TRUE(EncodeFrame(std::string(keyward::formtab::kMaxOutgoingMessage, 'x')).has_value());
  EXPECT_FALSE(EncodeFrame(std::string(keyward::formtab::kMaxOutgoingMessage + 1, 'x')).has_value());
}

}  // namespace
