#include "toolbar/channel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "toolbar/framing.h"

namespace keyward::formtab {

Channel::Channel(int inFd, int outFd, Handler handler)
    : inFd_(inFd), outFd_(outFd), handler_(std::move(handler)), stopFd_(eventfd(0, EFD_CLOEXEC)) {}

Channel::~Channel() {
  // The channel can end before its input does (the output failed, or a
  // signal): the reader is woken and joined, so it never touches a channel
  // that has gone.
  if (reader_.joinable()) {
    if (stopFd_ >= 0) {
      const uint64_t one = 1;
      while (write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
      }
      reader_.join();
    } else {
      // No eventfd could be had to wake it: it ends with the input.
      reader_.detach();
    }
  }
  if (stopFd_ >= 0) close(stopFd_);
}

void Channel::Start() {
  reader_ = std::thread([this] { ReadLoop(); });
}

Channel::Wait Channel::WaitForInput() const {
  pollfd fds[2] = {{inFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    const int n = poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wait::InputEnded;
    if (fds[1].revents != 0) return Wait::Stopped;
    // Hang-up and errors count as input: read() then says what they are.
    if (fds[0].revents != 0) return Wait::Input;
  }
}

void Channel::ReadLoop() {
  FrameReader frames;
  char buffer[65536];
  for (;;) {
    const Wait wait = WaitForInput();
    if (wait == Wait::Stopped) return;
    if (wait == Wait::InputEnded) break;
    const ssize_t n = read(inFd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    frames.Append(buffer, static_cast<size_t>(n));
    std::string message;
    for (;;) {
      const FrameReader::Status status = frames.Next(message);
      if (status == FrameReader::Status::NeedMore) break;
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back({status == FrameReader::Status::TooLarge, std::move(message)});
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
    Incoming incoming;
    bool ended = false;
    bool got = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) {
        ended = ended_;
      } else {
        incoming = std::move(queue_.front());
        queue_.pop_front();
        got = true;
      }
    }
    if (outputFailed_) {
      // Nobody reads any more: the channel has ended.
      serving_ = false;
      return;
    }
    if (!got) {
      serving_ = false;
      if (ended) emit finished();
      return;
    }
    if (incoming.tooLong) {
      // Its seq is somewhere in the bytes skipped; requests are answered in
      // order, so the extension knows it as the oldest one waiting.
      std::fprintf(stderr, "formtab: a message longer than the limit was skipped\n");
      Write(QJsonObject{{"type", "reply"}, {"error", "message too long"}});
      continue;
    }
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(incoming.message), &error);
    if (!document.isObject()) {
      std::fprintf(stderr, "formtab: a message that is not a JSON object was ignored\n");
      continue;
    }
    Reply(handler_(document.object()));
  }
}

namespace {

QByteArray Compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Room for the changes of one part: the browser's limit, less what the
// part's own fields take.
constexpr qsizetype kPartRoom = static_cast<qsizetype>(kMaxOutgoingMessage) - 256;

}  // namespace

void Channel::Reply(QJsonObject reply) {
  if (static_cast<size_t>(Compact(reply).size()) > kMaxOutgoingMessage && reply.contains("changes")) {
    // The browser takes less than 1 MB a message: the changes go ahead in
    // parts of the same seq, each under it, and the reply follows without
    // them. A single change too long for any message makes it an error.
    const QJsonArray changes = reply.value("changes").toArray();
    std::vector<QJsonArray> parts(1);
    qsizetype room = kPartRoom;
    bool fits = true;
    for (const QJsonValue& change : changes) {
      const qsizetype size = Compact(change.toObject()).size() + 1;
      if (size > kPartRoom) {
        fits = false;
        break;
      }
      if (size > room) {
        parts.emplace_back();
        room = kPartRoom;
      }
      parts.back().append(change);
      room -= size;
    }
    if (fits) {
      for (const QJsonArray& part : parts) {
        if (!Write(QJsonObject{{"type", "changes"}, {"seq", reply.value("seq")}, {"changes", part}})) return;
      }
      reply.remove("changes");
    }
  }
  Write(reply);
}

bool Channel::Write(const QJsonObject& message) {
  if (outputFailed_) return false;
  std::optional<std::string> frame = EncodeFrame(Compact(message).toStdString());
  if (!frame) {
    // Too long for the browser: the reply says so instead, so the request
    // still gets its one answer.
    QJsonObject shortReply{
        {"type", message.value("type")}, {"seq", message.value("seq")}, {"error", "reply too long"}};
    frame = EncodeFrame(Compact(shortReply).toStdString());
  }
  const char* data = frame->data();
  size_t left = frame->size();
  while (left > 0) {
    const ssize_t n = write(outFd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The browser has closed our output (EPIPE, SIGPIPE being ignored):
      // the program ends as when its input closes.
      std::fprintf(stderr, "formtab: the reply could not be written; ending\n");
      outputFailed_ = true;
      emit finished();
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace keyward::formtab
