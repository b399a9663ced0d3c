#include "platform/gui/edit_box.h"

#include <QLineEdit>

namespace platform {

void SetPasswordStyle(QLineEdit* box, bool masked) {
  if (box == nullptr) return;
  // The style decides the mask character; the sheet pins it to "*" (42).
  box->setStyleSheet(masked ? QStringLiteral("QLineEdit { lineedit-password-character: 42; }") : QString());
  box->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  box->update();
}

bool HasPasswordStyle(const QLineEdit* box) { return box && box->echoMode() == QLineEdit::Password; }

}  // namespace platform
