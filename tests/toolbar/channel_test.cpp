// The channel in-process over pipes: a message too long to read is answered
// with an error and the next one still served; a reply too long for the
// browser comes as its changes in parts under the limit, then the reply; a
// channel that ends before its input leaves no reader behind.
#include "toolbar/channel.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "toolbar/framing.h"

namespace {

using keyward::formtab::Channel;
using keyward::formtab::FrameReader;

QJsonObject Parse(const std::string& message) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(message)).object();
}

// A channel on pipes whose messages out are collected by a thread of their
// own (a long reply fills a pipe before it is read).
class Piped {
 public:
  explicit Piped(Channel::Handler handler) {
    EXPECT_EQ(pipe(in_), 0);
    EXPECT_EQ(pipe(out_), 0);
    channel_ = std::make_unique<Channel>(in_[0], out_[1], std::move(handler));
    channel_->Start();
    collector_ = std::thread([this] {
      FrameReader reader;
      char buffer[65536];
      for (;;) {
        const ssize_t n = read(out_[0], buffer, sizeof buffer);
        if (n <= 0) return;
        reader.Append(buffer, static_cast<size_t>(n));
        std::string message;
        while (reader.Next(message) == FrameReader::Status::Message) {
          sizes_.push_back(message.size());
          messages_.push_back(Parse(message));
          if (messages_.back().value("type") == "reply") ++replies_;
        }
      }
    });
  }
  // The input is still open, as the browser keeps it, when the channel goes.
  ~Piped() {
    channel_.reset();
    close(in_[1]);
    close(in_[0]);
    close(out_[1]);
    collector_.join();
    close(out_[0]);
  }

  void Send(const std::string& message) {
    const std::string frame = message.size() > keyward::formtab::kMaxIncomingMessage
                                  ? Oversized(message)
                                  : *keyward::formtab::EncodeFrame(message);
    ASSERT_EQ(write(in_[1], frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  }
  // Serves until count replies have come out, at most 30 s.
  void WaitForReplies(int count) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (replies_ >= count) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_GE(replies_.load(), count);
  }

  // Read only after WaitForReplies.
  std::vector<QJsonObject> messages_;
  std::vector<size_t> sizes_;

 private:
  static std::string Oversized(const std::string& message) {
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string frame(4, '\0');
    std::memcpy(frame.data(), &length, 4);
    return frame + message;
  }

  int in_[2] = {-1, -1};
  int out_[2] = {-1, -1};
  std::unique_ptr<Channel> channel_;
  std::thread collector_;
  std::atomic<int> replies_{0};
};

QJsonObject Echo(const QJsonObject& request) {
  return QJsonObject{{"type", "reply"}, {"seq", request.value("seq")}};
}

TEST(Channel, AMessageTooLongToReadIsAnsweredWithAnErrorAndTheNextIsServed) {
  std::vector<int> served;
  Piped piped([&served](const QJsonObject& request) {
    served.push_back(request.value("seq").toInt());
    return Echo(request);
  });
  std::thread sender([&piped] {
    // A page holding a 9 MB value, then an ordinary request.
    piped.Send(R"({"page":{"v":")" + std::string(9u << 20, 'x') + R"("},"seq":1})");
    piped.Send(R"({"seq":2})");
  });
  piped.WaitForReplies(2);
  sender.join();
  ASSERT_EQ(piped.messages_.size(), 2u);
  EXPECT_EQ(piped.messages_[0].value("error").toString(), "message too long");
  EXPECT_FALSE(piped.messages_[0].contains("seq")) << "the oldest request waiting is the one";
  EXPECT_EQ(piped.messages_[1].value("seq").toInt(), 2);
  EXPECT_EQ(served, std::vector<int>{2});
}

TEST(Channel, AReplyPastTheBrowsersLimitComesAsItsChangesInPartsThenTheReply) {
  constexpr int kChanges = 30000;
  QJsonArray changes;
  for (int i = 0; i < kChanges; ++i) {
    changes.append(QJsonObject{{"op", "value"}, {"ref", i}, {"value", QString(40, 'v')}});
  }
  Piped piped([&changes](const QJsonObject& request) {
    QJsonObject reply = Echo(request);
    reply.insert("changes", changes);
    reply.insert("state", QJsonObject{{"badge", 1}});
    return reply;
  });
  piped.Send(R"({"seq":5})");
  piped.WaitForReplies(1);
  ASSERT_GE(piped.messages_.size(), 3u) << "more than two messages' worth";
  int next = 0;
  for (size_t i = 0; i + 1 < piped.messages_.size(); ++i) {
    const QJsonObject& part = piped.messages_[i];
    EXPECT_EQ(part.value("type").toString(), "changes");
    EXPECT_EQ(part.value("seq").toInt(), 5);
    for (const QJsonValue& change : part.value("changes").toArray()) {
      EXPECT_EQ(change.toObject().value("ref").toInt(), next++);
    }
  }
  EXPECT_EQ(next, kChanges) << "every change, in order";
  for (size_t size : piped.sizes_) EXPECT_LE(size, keyward::formtab::kMaxOutgoingMessage);
  const QJsonObject& reply = piped.messages_.back();
  EXPECT_EQ(reply.value("seq").toInt(), 5);
  EXPECT_FALSE(reply.contains("changes"));
  EXPECT_EQ(reply.value("state").toObject().value("badge").toInt(), 1);
}

// The threads of this process, as the kernel lists them.
size_t CountThreads() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// A channel that ends while its input is open (its output failed, or the
// program was told to end) takes its reader with it: nothing is left to wake
// on the next input and touch the channel gone.
TEST(Channel, EndingBeforeItsInputLeavesNoReaderBehind) {
  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const size_t before = CountThreads();
  auto channel = std::make_unique<Channel>(in[0], out[1], Echo);
  channel->Start();
  EXPECT_EQ(CountThreads(), before + 1);
  channel.reset();
  // A joined thread leaves the kernel's list a moment after the join.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (CountThreads() != before && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(CountThreads(), before);

  const std::string frame = *keyward::formtab::EncodeFrame(R"({"seq":1})");
  ASSERT_EQ(write(in[1], frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  int unread = 0;
  ASSERT_EQ(ioctl(in[0], FIONREAD, &unread), 0);
  EXPECT_EQ(unread, static_cast<int>(frame.size())) << "nobody reads the input any more";
  for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

}  // namespace
