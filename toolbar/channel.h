#pragma once
// The native messaging channel on stdin and stdout: a thread reads frames
// and hands each message to the UI thread, which serves them one at a time
// (a message that arrives while a dialog is up waits for the one before it)
// and writes exactly one reply per request. A reply too long for one
// message goes out as its changes in parts, then the rest.
#include <QJsonObject>
#include <QObject>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace keyward::formtab {

class Channel : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<QJsonObject(const QJsonObject& request)>;

  // Reads from inFd and writes to outFd; handler answers each request.
  Channel(int inFd, int outFd, Handler handler);
  ~Channel() override;

  void Start();

 signals:
  // The input ended (the browser closed the port), or the output did.
  void finished();

 private:
  // A message read, or the place of one too long to be read.
  struct Incoming {
    bool tooLong = false;
    std::string message;
  };

  void ReadLoop();
  enum class Wait { Input, InputEnded, Stopped };
  // Waits until the input can be read, or the channel is going.
  Wait WaitForInput() const;
  void ServeQueued();
  void Reply(QJsonObject reply);
  // False once the output has failed (the reader has gone): nothing more is
  // written, and the channel ends.
  bool Write(const QJsonObject& message);

  int inFd_;
  int outFd_;
  Handler handler_;
  // Written by the destructor to wake the reader and end it.
  int stopFd_;
  std::thread reader_;
  std::mutex mutex_;
  std::deque<Incoming> queue_;
  bool ended_ = false;
  bool serving_ = false;
  bool outputFailed_ = false;
};

}  // namespace keyward::formtab
