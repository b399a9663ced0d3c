#include "platform/gui/clipboard_guard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>

#include "platform/secure_memory.h"

namespace platform {
namespace {

// Our own type beside the text: a random token tells our value from one the
// user copied since, without keeping the value.
constexpr char kTokenType[] = "application/x-keyward-copy";
// Where the last token lives for every copy of this layer in the process:
// on the one application object they share.
constexpr char kLastTokenProperty[] = "keywardClipboardToken";

QByteArray NewToken() {
  QByteArray token(16, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(token.data()), token.size() / 4);
  return token.toHex();
}

bool ClipboardHolds(const QByteArray& token) {
  if (token.isEmpty()) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->data(QString::fromLatin1(kTokenType)) == token;
}

}  // namespace

ClipboardGuard::ClipboardGuard(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { ClearIfOurs(); });
}

void ClipboardGuard::Copy(std::string& text, int clearAfterMs) {
  const QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  WipeString(text);
  Copy(value, clearAfterMs);
}

void ClipboardGuard::Copy(const QString& text, int clearAfterMs) {
  auto* data = new QMimeData;
  data->setText(text);
  data->setData(QString::fromLatin1(kPasswordManagerHint), QByteArrayLiteral("secret"));
  token_ = NewToken();
  data->setData(QString::fromLatin1(kTokenType), token_);
  QCoreApplication::instance()->setProperty(kLastTokenProperty, token_);
  QGuiApplication::clipboard()->setMimeData(data);
  timer_.stop();
  if (clearAfterMs > 0) timer_.start(clearAfterMs);
}

bool ClipboardGuard::HoldsOurs() const { return ClipboardHolds(token_); }

void ClipboardGuard::ClearIfOurs() {
  timer_.stop();
  if (HoldsOurs()) QGuiApplication::clipboard()->clear();
  token_.clear();
}

void ClipboardGuard::ClearLastCopied() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  if (ClipboardHolds(app->property(kLastTokenProperty).toByteArray())) QGuiApplication::clipboard()->clear();
}

}  // namespace platform
