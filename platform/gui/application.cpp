#include "platform/gui/application.h"

#include <cstdlib>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "platform/msgbox.h"
#include "platform/text.h"

namespace platform {
namespace {

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

QMessageBox::StandardButton QtButton(int answer) {
  switch (answer) {
    case IDOK:
      return QMessageBox::Ok;
    case IDCANCEL:
      return QMessageBox::Cancel;
    case IDABORT:
      return QMessageBox::Abort;
    case IDRETRY:
      return QMessageBox::Retry;
    case IDIGNORE:
      return QMessageBox::Ignore;
    case IDYES:
      return QMessageBox::Yes;
    default:
      return QMessageBox::No;
  }
}

QMessageBox::Icon QtIcon(unsigned style) {
  switch (style & 0xF0) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int ShowQtMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  if (!EnsureGuiApplication()) return MessageBoxOnStderr(text, caption, style);
  // Over the dialog that asked, not behind it: a box without a parent is
  // transient for no window (or for a hidden one), and window managers then
  // stack it anywhere.
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  // Made on the heap: should the owner go while the box waits, it takes
  // the box with it, and the pointer says so.
  QPointer<QMessageBox> box =
      new QMessageBox(QtIcon(style), DecodeText(caption), DecodeText(text), QMessageBox::NoButton, owner);
  const auto answers = MessageBoxButtons(style);
  for (int answer : answers) box->addButton(QtButton(answer));
  box->setDefaultButton(QtButton(MessageBoxDefaultAnswer(style)));
  // Esc closes the box as its Cancel (or only) button would.
  if (answers.size() == 1) box->setEscapeButton(QtButton(answers.front()));
  if (style & MB_TOPMOST) box->setWindowFlag(Qt::WindowStaysOnTopHint);
  box->exec();
  int chosen = 0;
  for (int answer : answers) {
    if (box != nullptr && box->clickedButton() == box->button(QtButton(answer))) chosen = answer;
  }
  delete box.data();
  if (chosen != 0) return chosen;
  return answers.size() == 1 ? answers.front() : IDCANCEL;
}

}  // namespace

bool GuiCanStart() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM"); }

bool EnsureGuiApplication() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) return true;
  if (QCoreApplication::instance() != nullptr || !GuiCanStart()) return false;
  // Kept for the life of the process: Qt state must never be torn down
  // under a loading program that may still hold widgets.
  static int argc = 1;
  static char name[] = "keyward";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  return true;
}

void InstallQtMessageBoxes() { SetMessageBoxPresenter(ShowQtMessageBox); }

}  // namespace platform
