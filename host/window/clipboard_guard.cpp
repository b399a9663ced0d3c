/*
 * Puts a secret on the clipboard beside a random token of its own type and a hint for clipboard
 * managers, and later clears the clipboard only if that token is still there. A single-shot timer
 * drives the delayed clear. The token is the only state kept, and clearing it makes HoldsOurs
 * false until the next Copy.
 */
#include "host/window/clipboard_guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>

#include "host/password_input.h"

namespace host {
namespace {

// Our own type beside the text: a random token tells our value from one the
// user copied since, without keeping the value.
constexpr char kTokenType[] = "application/x-keyward-copy";

QByteArray NewToken() {
  QByteArray token(16, '\0');
  // Four 32-bit words from the system generator fill the 16 bytes, and toHex turns them into a
  // 32-character token.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(token.data()), token.size() / 4);
  return token.toHex();
}

}  // namespace

ClipboardGuard::ClipboardGuard(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &ClipboardGuard::ClearIfOurs);
}

void ClipboardGuard::Copy(std::string& text, int clearAfterMs) {
  auto* data = new QMimeData;
  data->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  Wipe(text);
  data->setData(QString::fromLatin1(kPasswordManagerHint), QByteArrayLiteral("secret"));
  token_ = NewToken();
  data->setData(QString::fromLatin1(kTokenType), token_);
  QGuiApplication::clipboard()->setMimeData(data);
  // Stopped first so that, with clearAfterMs 0, a clear still pending from an earlier copy cannot
  // remove this new value.
  timer_.stop();
  if (clearAfterMs > 0) timer_.start(clearAfterMs);
}

bool ClipboardGuard::HoldsOurs() const {
  if (token_.isEmpty()) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->data(QString::fromLatin1(kTokenType)) == token_;
}

void ClipboardGuard::ClearIfOurs() {
  timer_.stop();
  if (HoldsOurs()) QGuiApplication::clipboard()->clear();
  token_.clear();
}

}  // namespace host
