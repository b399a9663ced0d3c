#pragma once
// SecureKeyboardPanel: the keys of the secure on-screen keyboard (rows 1 to
// 5 of secure_keyboard_keys.h) as one widget, with their Caps and Shift rules.
// The keyboard dialog (CSecureKeyboardDlg) and the log-on dialog embed it;
// neither keeps keys or rules of its own.
//
// Use:
//   auto* keys = new SecureKeyboardPanel(parent);
//   keys->SetTarget(passwordBox);   // the box the keys type into
// A character key then types its current label into the target (at the
// caret, or over the selection), leaves the caret after it, gives the target
// the focus and emits Typed(). Character keys release Shift; Space types a
// blank and keeps Shift; Caps and Shift toggle and relabel every key.
//
// The panel has no backspace key, text box or "Show text" box: a dialog
// that wants a backspace key makes its own button and connects it to
// PressBackspace() (the keyboard dialog does; the log-on dialog leaves it out).
//
// Keys never take the focus, so a click leaves the target's caret and
// selection where the user put them. Each key's objectName is its id.
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <map>

#include "core/tools/secure_keyboard_keys.h"

class QPushButton;

namespace keyward {

class SecureKeyboardPanel : public QWidget {
  Q_OBJECT

 public:
  explicit SecureKeyboardPanel(QWidget* parent = nullptr);

  // The box the keys type into (not owned); null: the keys only emit Typed().
  void SetTarget(QLineEdit* box);
  QLineEdit* Target() const { return target_; }

  // Caps and Shift; both off when the panel is made.
  const KeyboardState& State() const { return state_; }

  // The button of a key id, or nullptr.
  QPushButton* Key(int id) const;

  // Presses a key as a click on it does (ids of secure_keyboard_keys.h).
  void Press(int id);

  // Backspace in the target: deletes the selection, or else the one
  // character before the caret (nothing at the start); the caret goes where
  // the deleted text began, the target gets the focus. Shift stays as it is.
  void PressBackspace();

  // The typing rules on any box, for callers without a panel.
  static void TypeInto(QLineEdit* box, const QString& text);
  static void BackspaceIn(QLineEdit* box);

 signals:
  // A key typed this text (after it went into the target, if any).
  void Typed(const QString& text);
  // Caps or Shift changed (the keys have been relabelled).
  void StateChanged(const keyward::KeyboardState& state);

 private:
  void Relabel();

  KeyboardState state_;
  QPointer<QLineEdit> target_;
  std::map<int, QPushButton*> keys_;
};

}  // namespace keyward
