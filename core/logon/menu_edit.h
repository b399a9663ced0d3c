#pragma once
// CMenuEdit: the library's password edit box. Its context menu is its own:
// the usual edit commands and "&Keyboard", which composes the box's text on
// the secure on-screen keyboard.
#include <QLineEdit>
#include <memory>

class QMenu;

namespace keyward {

class CMenuEdit : public QLineEdit {
  Q_OBJECT

 public:
  // The menu's commands (an action's data()); Keyboard is command 32972.
  enum Command { kUndo = 1, kCut, kCopy, kPaste, kClear, kSelectAll, kKeyboard = 32972 };

  explicit CMenuEdit(QWidget* parent = nullptr);

  // The context menu as the box's state makes it now, items greyed where
  // they cannot act. Each action carries its Command in data().
  std::unique_ptr<QMenu> MakeContextMenu();

  // Runs one command on the box.
  void OnCommand(int command);

 protected:
  // Focuses the box and tracks the menu at the mouse (platform::TrackPopupMenu).
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnKeyboard();
};

}  // namespace keyward
