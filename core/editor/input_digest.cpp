/*
 * Folds the state of every input box under a widget into one SHA-256 digest, walking the children
 * in the order findChildren returns them and adding each kind of box's value in its own way. Text
 * goes in with its byte length first. Check state goes in as one character, and combo boxes give
 * their index and, when editable, their text.
 */
#include "core/editor/input_digest.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace keyward {
namespace {

// Writes the UTF-8 byte count, a colon, then the bytes, so "a" then "bc" hashes as "1:a2:bc" and
// "ab" then "c" as "2:ab1:c".
void AddText(QCryptographicHash& hash, const QString& text) {
  // The length first, so that texts cannot run into each other.
  const QByteArray bytes = text.toUtf8();
  hash.addData(QByteArray::number(bytes.size()) + ':');
  hash.addData(bytes);
}

}  // namespace

QByteArray DigestOfInputs(const QWidget& root) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const QWidget* w : root.findChildren<QWidget*>()) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
      // A spin or date box's own line is read through its box.
      if (qobject_cast<const QAbstractSpinBox*>(line->parentWidget()) == nullptr) AddText(hash, line->text());
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
      AddText(hash, plain->toPlainText());
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
      AddText(hash, rich->toPlainText());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
      // Only checkable buttons count; plain push buttons add nothing.
      if (button->isCheckable()) hash.addData(button->isChecked() ? "1" : "0");
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
      // An editable combo's typed text need not match any item, so the index alone would miss
      // edits.
      AddText(hash, QString::number(combo->currentIndex()));
      if (combo->isEditable()) AddText(hash, combo->currentText());
    } else if (const auto* date = qobject_cast<const QDateTimeEdit*>(w)) {
      AddText(hash, date->dateTime().toString(Qt::ISODate));
    } else if (const auto* number = qobject_cast<const QSpinBox*>(w)) {
      AddText(hash, QString::number(number->value()));
    }
  }
  return hash.result();
}

}  // namespace keyward
