#pragma once
// What the main window shows while it is locked: the database and the user
// it was locked for, a password box with Unlock (Enter) and a way to log on
// as someone else. A wrong password is said on the pane itself.
#include <QString>
#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace host {

class LockPane : public QWidget {
  Q_OBJECT
 public:
  explicit LockPane(QWidget* parent = nullptr);

  // Fills in the locked database's path and the user's name, and empties
  // the password box and the last message.
  void ShowLocked(const QString& databasePath, const QString& userName);
  // The typed password, taken out of the box (which is emptied).
  std::string TakePassword();
  // Said under the password box until the next try.
  void ShowProblem(const QString& text);
  QString Problem() const;
  void FocusPassword();

 signals:
  void unlockRequested();
  void otherUserRequested();

 private:
  QLabel* database_;
  QLabel* folder_;
  QLabel* user_;
  QLineEdit* password_;
  QPushButton* unlock_;
  QPushButton* otherUser_;
  QLabel* problem_;
};

}  // namespace host
