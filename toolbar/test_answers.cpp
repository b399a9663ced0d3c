/*
 * Answers each top-level dialog shown in the application from a file of JSON lines, so tests run
 * without a person at the screen. An application-wide event filter notices a dialog being shown
 * and marks it. It then defers answering to the next event-loop turn. Answer picks the first
 * unused line whose "dialog" matches, fills the named controls, then presses a button. When no
 * line matches, the dialog is cancelled and logged with a leading "-".
 */
#include "toolbar/test_answers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace keyward::formtab {
namespace {

// A dialog matches on its objectName, on any class it inherits (so "QDialog" matches every
// dialog), or on its window title.
bool Names(QWidget* dialog, const QString& name) {
  return dialog->objectName() == name || dialog->inherits(name.toLatin1().constData()) ||
         dialog->windowTitle() == name;
}

// Text is applied by the control's kind: a combo box prefers an item of exactly that text and
// falls back to its edit text only when editable. A checkable button is checked only for "1". An
// unknown control is reported and skipped, so the rest of the line still applies.
void SetControl(QWidget* dialog, const QString& control, const QString& text) {
  if (auto* files = qobject_cast<QFileDialog*>(dialog); files != nullptr && control == "file") {
    files->selectFile(text);
    return;
  }
  QWidget* widget = dialog->findChild<QWidget*>(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    const int index = combo->findText(text);
    if (index >= 0) combo->setCurrentIndex(index);
    if (combo->isEditable() && index < 0) combo->setEditText(text);
  } else if (auto* check = qobject_cast<QAbstractButton*>(widget); check != nullptr && check->isCheckable()) {
    check->setChecked(text == "1");
  } else {
    std::fprintf(stderr, "formtab test answers: no control %s\n", qPrintable(control));
  }
}

void Press(QWidget* widget, const QString& press) {
  auto* dialog = qobject_cast<QDialog*>(widget);
  // A child button whose objectName is the press text wins over any role mapping, including "OK"
  // or "Cancel".
  if (auto* button = widget->findChild<QAbstractButton*>(press)) {
    button->click();
    return;
  }
  if (auto* box = qobject_cast<QMessageBox*>(widget)) {
    // Any text other than Yes, No or Cancel maps to Ok, and a box without that button gets its
    // first button clicked.
    const QMessageBox::StandardButton wanted = press == "Yes"      ? QMessageBox::Yes
                                               : press == "No"     ? QMessageBox::No
                                               : press == "Cancel" ? QMessageBox::Cancel
                                                                   : QMessageBox::Ok;
    QAbstractButton* button = box->button(wanted);
    if (button == nullptr && !box->buttons().isEmpty()) button = box->buttons().first();
    if (button != nullptr) button->click();
    return;
  }
  if (dialog == nullptr) return;
  // A plain dialog is rejected only for "Cancel" or "No"; every other press text, including a
  // button name that found nothing, accepts it.
  if (press == "Cancel" || press == "No") {
    dialog->reject();
  } else {
    dialog->accept();
  }
}

}  // namespace

TestAnswers::TestAnswers(QString file, QObject* parent) : QObject(parent), file_(std::move(file)) {
  qApp->installEventFilter(this);
}

void TestAnswers::InstallFromEnvironment() {
  const char* file = std::getenv("FORMTAB_TEST_ANSWERS");
  if (file == nullptr || *file == '\0' || qApp == nullptr) return;
  new TestAnswers(QString::fromLocal8Bit(file), qApp);
}

bool TestAnswers::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    auto* dialog = qobject_cast<QDialog*>(widget);
    // The property keeps a dialog that is shown again from consuming a second answer line.
    if (dialog != nullptr && widget->isWindow() && widget->property("formtabAnswered").isNull()) {
      widget->setProperty("formtabAnswered", true);
      // The guard drops the deferred answer if the dialog is destroyed before the timer fires.
      QPointer<QWidget> guarded(widget);
      // Answered once the dialog's own event loop runs.
      QTimer::singleShot(0, this, [this, guarded] {
        if (guarded) Answer(guarded);
      });
    }
  }
  // The event is passed on, never consumed, so the dialog still shows normally.
  return QObject::eventFilter(watched, event);
}

void TestAnswers::Answer(QWidget* dialog) {
  // Reopened on every dialog, so a test may append lines while running.
  QFile file(file_);
  if (file.open(QIODevice::ReadOnly)) {
    int line = -1;
    while (!file.atEnd()) {
      const QByteArray text = file.readLine().trimmed();
      // Counted before the empty-line skip, so each index in used_ is the file's own line number.
      ++line;
      if (text.isEmpty() || used_.count(line) != 0) continue;
      const QJsonObject entry = QJsonDocument::fromJson(text).object();
      if (!Names(dialog, entry.value("dialog").toString())) continue;
      used_.insert(line);
      log_.append(entry.value("dialog").toString());
      const QJsonObject set = entry.value("set").toObject();
      for (auto it = set.begin(); it != set.end(); ++it) SetControl(dialog, it.key(), it.value().toString());
      // A line without "press" presses "OK".
      Press(dialog, entry.value("press").toString("OK"));
      return;
    }
  }
  log_.append(QString("-") + dialog->metaObject()->className());
  std::fprintf(stderr, "formtab test answers: no answer for dialog %s (%s, \"%s\"): cancelled\n",
               qPrintable(dialog->objectName()), dialog->metaObject()->className(),
               qPrintable(dialog->windowTitle()));
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    // Cancel, or No where a question has no Cancel: never the first button,
    // which may be Yes.
    QAbstractButton* button = box->button(QMessageBox::Cancel);
    if (button == nullptr) button = box->button(QMessageBox::No);
    if (button == nullptr) button = box->escapeButton();
    if (button != nullptr) {
      button->click();
    } else {
      box->reject();
    }
  } else if (auto* plain = qobject_cast<QDialog*>(dialog)) {
    plain->reject();
  }
}

}  // namespace keyward::formtab
