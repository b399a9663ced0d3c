#include "host/window/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace host {
namespace {

// A request is one line: "open " and the file's path (empty for none).
constexpr qint64 kLongestRequest = 16384;
constexpr int kConnectMs = 5000;
constexpr int kAnswerMs = 10000;

QString RuntimeFile(const char* name) {
  // Qt makes the folder (XDG_RUNTIME_DIR, else one in the temporary folder)
  // and checks that it is the user's own, mode 0700.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  QDir().mkpath(folder);
  return folder + QLatin1Char('/') + QLatin1String(name);
}

bool HandOver(const QString& socketPath, const QString& file) {
  QElapsedTimer waited;
  waited.start();
  // The first start may hold the lock a moment before it listens.
  while (waited.elapsed() < kConnectMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(500)) {
      QThread::msleep(100);
      continue;
    }
    if (!PeerIsSameUser(socket.socketDescriptor())) return false;
    socket.write("open " + file.toUtf8() + "\n");
    if (!socket.waitForBytesWritten(kAnswerMs)) return false;
    while (!socket.canReadLine()) {
      if (!socket.waitForReadyRead(kAnswerMs)) return false;
    }
    return socket.readLine(16) == "ok\n";
  }
  return false;
}

}  // namespace

bool PeerIsSameUser(qintptr socketDescriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
    return false;
  return peer.uid == geteuid();
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
  if (server_ != nullptr) server_->close();
  if (lockFd_ >= 0) close(lockFd_);
}

SingleInstance::Start SingleInstance::Claim(const QString& file) {
  const QString socketPath = RuntimeFile("keyward-desktop.socket");
  const QByteArray lockPath = QFile::encodeName(RuntimeFile("keyward-desktop.lock"));
  lockFd_ = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Without a lock file there is no telling: this window stands alone.
  if (lockFd_ < 0) return Start::First;
  if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    close(lockFd_);
    lockFd_ = -1;
    return HandOver(socketPath, file) ? Start::HandedOver : Start::Unanswered;
  }
  // The lock is ours (the kernel lets it go with the process, however it
  // ends), so a socket file there is a dead window's.
  QLocalServer::removeServer(socketPath);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (server_->listen(socketPath)) {
    connect(server_, &QLocalServer::newConnection, this, [this] {
      while (QLocalSocket* socket = server_->nextPendingConnection()) Hear(socket);
    });
  }
  return Start::First;
}

void SingleInstance::Hear(QLocalSocket* socket) {
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  if (!PeerIsSameUser(socket->socketDescriptor())) {
    socket->abort();
    return;
  }
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
    if (!socket->canReadLine()) {
      if (socket->bytesAvailable() > kLongestRequest) socket->abort();
      return;
    }
    QByteArray line = socket->readLine(kLongestRequest);
    if (!line.startsWith("open ") || !line.endsWith('\n')) {
      socket->abort();
      return;
    }
    line.chop(1);
    const QString file = QString::fromUtf8(line.mid(5));
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    emit openRequested(file);
  });
}

}  // namespace host
