#include "toolbar/channel.h"

#include <unistd.h>

#include <QJsonDocument>
#include <QMetaObject>
#include <cerrno>
#include <cstdio>

#include "toolbar/framing.h"

namespace keyward::formtab {

Channel::Channel(int inFd, int outFd, Handler handler)
    : inFd_(inFd), outFd_(outFd), handler_(std::move(handler)) {}

Channel::~Channel() {
  // The reader blocks in read(); it ends with the input, which the browser
  // closes before it ends us. A process that quits earlier must not wait.
  if (reader_.joinable()) reader_.detach();
}

void Channel::Start() {
  reader_ = std::thread([this] { ReadLoop(); });
}

void Channel::ReadLoop() {
  FrameReader frames;
  char buffer[65536];
  bool failed = false;
  while (!failed) {
    const ssize_t n = read(inFd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    frames.Append(buffer, static_cast<size_t>(n));
    std::string message;
    for (;;) {
      const FrameReader::Status status = frames.Next(message);
      if (status == FrameReader::Status::NeedMore) break;
      if (status == FrameReader::Status::TooLarge) {
        std::fprintf(stderr, "formtab: a message longer than the limit arrived; the channel is closed\n");
        failed = true;
        break;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(message));
    }
    QMetaObject::invokeMethod(
        this, [this] { ServeQueued(); }, Qt::QueuedConnection);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  QMetaObject::invokeMethod(
      this, [this] { ServeQueued(); }, Qt::QueuedConnection);
}

void Channel::ServeQueued() {
  // A dialog of the request being served runs its own event loop; what
  // arrives meanwhile waits until that request is answered.
  if (serving_) return;
  serving_ = true;
  for (;;) {
    std::string message;
    bool ended = false;
    bool got = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) {
        ended = ended_;
      } else {
        message = std::move(queue_.front());
        queue_.pop_front();
        got = true;
      }
    }
    if (!got) {
      serving_ = false;
      if (ended) emit finished();
      return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(message), &error);
    if (!document.isObject()) {
      std::fprintf(stderr, "formtab: a message that is not a JSON object was ignored\n");
      continue;
    }
    Write(handler_(document.object()));
  }
}

void Channel::Write(const QJsonObject& message) {
  std::optional<std::string> frame =
      EncodeFrame(QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString());
  if (!frame) {
    // Too long for the browser: the reply says so instead, so the request
    // still gets its one answer.
    QJsonObject shortReply{
        {"type", message.value("type")}, {"seq", message.value("seq")}, {"error", "reply too long"}};
    frame = EncodeFrame(QJsonDocument(shortReply).toJson(QJsonDocument::Compact).toStdString());
  }
  const char* data = frame->data();
  size_t left = frame->size();
  while (left > 0) {
    const ssize_t n = write(outFd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace keyward::formtab
