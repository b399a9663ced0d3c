#pragma once
// The native messaging channel on stdin and stdout: a thread reads frames
// and hands each message to the UI thread, which serves them one at a time
// (a message that arrives while a dialog is up waits for the one before it)
// and writes exactly one reply per request.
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
  // The input ended (the browser closed the port) or could not be followed.
  void finished();

 private:
  void ReadLoop();
  void ServeQueued();
  void Write(const QJsonObject& message);

  int inFd_;
  int outFd_;
  Handler handler_;
  std::thread reader_;
  std::mutex mutex_;
  std::deque<std::string> queue_;
  bool ended_ = false;
  bool serving_ = false;
};

}  // namespace keyward::formtab
