#pragma once
// One desktop window per user. The first start holds a lock file and listens
// on a local socket in the user's runtime folder; a later start hands the
// file it was given to that window, which comes to the front and opens it,
// and ends. Only processes of the same user are heard, on both ends.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace host {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Start {
    First,       // this process shows the window and hears later starts
    HandedOver,  // the running window took the file: this start ends
    Unanswered,  // another holds the lock but did not answer in time
  };

  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // file: an absolute path, or "" to bring the window forward only.
  Start Claim(const QString& file);

 signals:
  // A later start asked for the window, with its file ("" for none).
  void openRequested(const QString& file);

 private:
  void Hear(QLocalSocket* socket);

  int lockFd_ = -1;
  QLocalServer* server_ = nullptr;
};

// Whether the process at the other end of a connected local socket runs as
// this process's user.
bool PeerIsSameUser(qintptr socketDescriptor);

}  // namespace host
