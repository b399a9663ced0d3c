/*
 * Gives a line edit its own context menu. Each opening builds a fresh menu whose items are enabled
 * by the box's current state, and the chosen item's command goes to OnCommand, which also refuses
 * any change to a read-only box. The keyboard item runs the secure keyboard on a copy of the text
 * and sets the text back only when confirmed.
 */
#include "core/logon/menu_edit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

#include "core/resources/strings.h"
#include "core/tools/secure_keyboard_dlg.h"
#include "platform/gui/popup_menu.h"
#include "platform/text.h"

namespace keyward {
namespace {

bool ClipboardHasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

}  // namespace

CMenuEdit::CMenuEdit(QWidget* parent) : QLineEdit(parent) {}

std::unique_ptr<QMenu> CMenuEdit::MakeContextMenu() {
  // Items store their command id as data, and the string ids pick the labels.
  auto menu = std::make_unique<QMenu>(this);
  const bool selected = hasSelectedText();
  const bool readOnly = isReadOnly();
  auto add = [&](int stringId, Command command, bool enabled) {
    QAction* action = menu->addAction(platform::DecodeText(LoadString(stringId)));
    action->setData(static_cast<int>(command));
    action->setEnabled(enabled);
  };
  add(33125, kUndo, isUndoAvailable() && !readOnly);
  menu->addSeparator();
  add(33126, kCut, selected && !readOnly);
  add(33127, kCopy, selected);
  add(33128, kPaste, ClipboardHasText() && !readOnly);
  add(33131, kClear, selected && !readOnly);
  menu->addSeparator();
  // Select All is off when the box is empty or all of it is selected: "abc" with 3 characters
  // selected gives a disabled item.
  add(33129, kSelectAll, !text().isEmpty() && selectionLength() != text().size());
  menu->addSeparator();
  add(33130, kKeyboard, !readOnly);
  return menu;
}

void CMenuEdit::OnCommand(int command) {
  // A read-only box is never changed, whichever way a command arrives.
  const bool changesText =
      command == kUndo || command == kCut || command == kPaste || command == kClear || command == kKeyboard;
  if (isReadOnly() && changesText) return;
  switch (command) {
    case kUndo:
      undo();
      break;
    case kCut:
      // A masked box gives nothing away: no copy, and so no cut either.
      if (echoMode() == QLineEdit::Normal) cut();
      break;
    case kCopy:
      copy();
      break;
    case kPaste:
      paste();
      break;
    case kClear:
      // Clear deletes only a selection; with none it does nothing.
      if (hasSelectedText()) del();
      break;
    case kSelectAll:
      selectAll();
      break;
    case kKeyboard:
      OnKeyboard();
      break;
    default:
      break;
  }
}

void CMenuEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The box takes focus first so that the commands act on it.
  setFocus(Qt::MouseFocusReason);
  const std::unique_ptr<QMenu> menu = MakeContextMenu();
  if (QAction* chosen = platform::TrackPopupMenu(*menu, event->globalPos()))
    OnCommand(chosen->data().toInt());
  event->accept();
}

void CMenuEdit::OnKeyboard() {
  QString value = text();
  // A cancelled keyboard leaves the text as it was.
  if (!RunSecureKeyboard(value, this)) return;
  setText(value);
  end(false);  // caret at the end, scrolled into view
}

}  // namespace keyward
