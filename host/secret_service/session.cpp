/*
 * Turns stored values into the Secret structs a client receives and back again, either in the
 * clear or through the session's keys, and lets only the connection that opened the session close
 * it.
 */
#include "host/secret_service/session.h"

#include <QDBusMessage>
#include <cstring>

#include "host/secret_service/caller.h"
#include "platform/secure_memory.h"

namespace host::secrets {

namespace {
const QString kTextContent = QStringLiteral("text/plain");
}

Session::Session(const QString& path, const QString& client, std::unique_ptr<SessionKeys> keys,
                 std::function<void()> onClose)
    : path_(path), client_(client), keys_(std::move(keys)), onClose_(std::move(onClose)) {}

Session::~Session() = default;

Secret Session::Encode(const std::string& value) const {
  Secret secret;
  secret.session = QDBusObjectPath(path_);
  secret.contentType = kTextContent;
  if (keys_ != nullptr) {
    // Encrypt writes the fresh IV into parameters, which the client needs in order to decrypt.
    secret.value = keys_->Encrypt(value, secret.parameters);
  } else {
    secret.value = QByteArray(value.data(), static_cast<int>(value.size()));
  }
  return secret;
}

bool Session::Decode(const Secret& secret, std::string& value) const {
  if (keys_ != nullptr) {
    if (!keys_->Decrypt(secret.value, secret.parameters, value)) return false;
  } else {
    value.assign(secret.value.constData(), static_cast<size_t>(secret.value.size()));
  }
  // A value holding a NUL byte is wiped before it is cleared, so the rejected bytes do not stay in
  // memory.
  if (std::memchr(value.data(), '\0', value.size()) == nullptr) return true;
  platform::WipeString(value);
  value.clear();
  return false;
}

void Session::Close() {
  // Calls made from inside the program skip the check; over D-Bus, the caller's bus name must
  // equal the client's.
  if (calledFromDBus() && message().service() != client_) {
    sendErrorReply(QString::fromLatin1(kErrorAccessDenied), QStringLiteral("Not the session's client."));
    return;
  }
  onClose_();
}

}  // namespace host::secrets
