#pragma once
// CSuperPasteDlg ("SuperPaste template"): edits an object's super-paste
// template (text form in super_paste.h). Menus insert the object's field
// placeholders and the key tokens at the caret; the typing-speed box and the
// delay token at the head of the template follow each other.
#include <QDialog>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "core/tools/super_paste.h"

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace keyward {

class CSuperPasteDlg : public QDialog {
  Q_OBJECT

 public:
  // The template to edit, the object whose fields the menus offer and the
  // database that holds it ("" for the current session's).
  CSuperPasteDlg(const std::string& tmpl, int objectId, const std::string& dbPath, QWidget* parent = nullptr);
  ~CSuperPasteDlg() override;

  // The template box's text; the bytes passed in when it was not changed.
  std::string TemplateText() const;
  unsigned TypingSpeed() const { return speed_; }

 protected:
  // F1 opens help like the help button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnBnClickedGeneral();
  void OnBnClickedCustom();
  void OnBnClickedKey();
  // A menu entry chosen: its command number is ids::kSuperPasteFirstCommand + entry.
  void OnMenuCommand(int command);
  void OnEnChangeSpeed();
  void OnEnChangeTemplate();
  void OnBnClickedHelp();

  // The menu of the object's fields; a database error is reported with the
  // handler's suffix and no menu is shown.
  void ShowFieldMenu(QPushButton* button, SuperPasteFieldMenu which, const char* errorSuffix);
  // Builds the current menu from the labels (what it shows) and inserts
  // (what a choice puts into the template), tracks it below the button and
  // carries out the choice.
  void TrackMenu(QPushButton* button, const std::vector<QString>& labels, std::vector<QString> inserts);
  // Puts text at the caret of the template box (over any selection) by a
  // paste through the clipboard, which gets back what it held before.
  void InsertAtCaret(const QString& text);
  // Shows the members in the controls, changing only what differs.
  void ShowData();

  int objectId_;
  std::string initialTemplate_;
  std::string dbPath_;
  QString templateText_;
  unsigned speed_ = 0;
  std::unique_ptr<QMenu> menu_;
  std::vector<QString> menuInserts_;
  bool showing_ = false;  // ShowData() is writing the controls

  QPlainTextEdit* template_;
  QPushButton* general_;
  QPushButton* custom_;
  QPushButton* key_;
  QLineEdit* speedBox_;
};

// Runs the editor modally. Returns 1 for OK and 2 for Cancel; either way the
// template becomes the text the box held when the dialog closed.
int RunSuperPaste(std::string& tmpl, int objectId, const std::string& dbPath, QWidget* parent = nullptr);

}  // namespace keyward
