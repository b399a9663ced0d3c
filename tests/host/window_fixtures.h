#pragma once
// What the window suites share: the library loaded from the build folder,
// and answering the library's modal windows as a user would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTreeWidgetItem>
#include <functional>
#include <string>
#include <vector>

#include "core/crypto/encryption.h"
#include "core/db/sqlite.h"
#include "core/logon/users.h"
#include "host/library.h"
#include "host/window/main_window.h"
#include "host/window/object_list.h"

namespace kwtest {

// Waits, serving events, until done() holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

inline const host::Library& WindowLib() {
  static const host::Library library;
  return library;
}

// Answers every modal window that comes up while it lives: answer gets each
// once. A watchdog rejects whatever is still up after a while, so a test
// that waits for the wrong window fails instead of hanging.
class ModalAnswers {
 public:
  explicit ModalAnswers(std::function<void(QWidget&)> answer) : answer_(std::move(answer)) {
    poll_.setInterval(20);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || answered_.contains(modal)) return;
      answered_.append(modal);
      if (auto* box = qobject_cast<QMessageBox*>(modal)) texts.push_back(box->text());
      titles.push_back(modal->windowTitle());
      answer_(*modal);
    });
    poll_.start();
    watchdog_.setSingleShot(true);
    QObject::connect(&watchdog_, &QTimer::timeout, [this] {
      timedOut = true;
      while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
          dialog->reject();
        } else {
          modal->close();
        }
        QApplication::processEvents();
      }
    });
    watchdog_.start(20000);
  }
  ~ModalAnswers() { EXPECT_FALSE(timedOut) << "a modal window was still open at the watchdog"; }

  std::vector<QString> texts;   // message boxes' texts, in order
  std::vector<QString> titles;  // every modal window's title
  bool timedOut = false;

 private:
  std::function<void(QWidget&)> answer_;
  QList<QPointer<QWidget>> answered_;
  QTimer poll_;
  QTimer watchdog_;
};

// The window on a database opened with the administrator's key.
struct OpenWindow {
  host::MainWindow window{WindowLib()};

  explicit OpenWindow(const std::string& path, const std::string& key = "") {
    window.resize(1100, 700);
    window.show();
    EXPECT_TRUE(window.OpenDatabaseAs(QString::fromStdString(path), key, 1));
  }

  // Selects the object of that id in the list.
  bool Select(int objectId) {
    auto& list = window.Objects();
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list.topLevelItem(i);
      list.setCurrentItem(item);
      if (list.CurrentObject() == objectId) return true;
    }
    return false;
  }
};

// The administrator's rights record with one index changed.
inline void SetAdministratorRight(const std::string& path, int index, int value) {
  std::vector<std::string> rights = {"1", "1", "1", "1", "0", "1", "0", "0", "0", "0", "0"};
  rights[index] = std::to_string(value);
  std::string text;
  for (const auto& right : rights) text += (text.empty() ? "" : "/") + right;
  keyward::db::Database(path).Execute("UPDATE user SET custom_2 = ? WHERE user_id = 1",
                                      {keyward::DataKeyEncryption().Encrypt(text)});
}

// The administrator logs on with this password from now on.
inline void GivePassword(const std::string& path, const std::string& password) {
  keyward::db::Database db(path);
  keyward::ChangePassword(db, 1, "", password);
}

inline void Reject(QWidget& modal) {
  if (auto* dialog = qobject_cast<QDialog*>(&modal)) dialog->reject();
}

// A message box answered with the given button (its only one when it has
// no such button).
inline std::function<void(QWidget&)> Press(QMessageBox::StandardButton button) {
  return [button](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (box == nullptr) {
      Reject(modal);
      return;
    }
    QAbstractButton* chosen = box->button(button);
    if (chosen == nullptr && !box->buttons().isEmpty()) chosen = box->buttons().first();
    if (chosen != nullptr) chosen->click();
  };
}

}  // namespace kwtest
