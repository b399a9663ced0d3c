#include "core/tools/secure_keyboard_panel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>

#include "platform/text.h"

namespace keyward {
namespace {

// Room for the widest label of a key of the given width, so no caption is
// clipped however small the panel is made.
QSize KeyMinimumSize(const QFontMetrics& fm, const SecureKeyboardKey& key) {
  const int padding = fm.horizontalAdvance(QLatin1Char('x'));
  const int perUnit = (fm.horizontalAdvance(QLatin1Char('W')) + padding) / kKeyGridUnit;
  int text = 0;
  for (const char* label : {key.plain, key.shifted}) {
    text = std::max(text, fm.horizontalAdvance(QString::fromUtf8(label)));
  }
  return {std::max(text + 2 * padding, perUnit * key.span), fm.height() + padding};
}

}  // namespace

SecureKeyboardPanel::SecureKeyboardPanel(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  const QFontMetrics fm(font());
  for (const SecureKeyboardKey& key : SecureKeyboardKeys()) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::number(key.id));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setMinimumSize(KeyMinimumSize(fm, key));
    // The grid, not the caption, decides a key's size: keys stretch with
    // the panel in proportion to their width in units.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (key.kind == KeyKind::Blank) {
      button->setEnabled(false);
    } else {
      button->setCheckable(key.kind == KeyKind::Caps || key.kind == KeyKind::Shift);
      const int id = key.id;
      connect(button, &QPushButton::clicked, this, [this, id] { Press(id); });
    }
    grid->addWidget(button, key.row, key.column, 1, key.span);
    keys_[key.id] = button;
  }
  for (int c = 0; c < kKeyGridColumns; ++c) grid->setColumnStretch(c, 1);
  for (int r = 0; r < kKeyGridRows; ++r) grid->setRowStretch(r, 1);
  Relabel();
}

void SecureKeyboardPanel::SetTarget(QLineEdit* box) { target_ = box; }

QPushButton* SecureKeyboardPanel::Key(int id) const {
  const auto it = keys_.find(id);
  return it == keys_.end() ? nullptr : it->second;
}

void SecureKeyboardPanel::Press(int id) {
  const SecureKeyboardKey* key = FindSecureKeyboardKey(id);
  if (key == nullptr || key->kind == KeyKind::Blank) return;
  const KeyboardState before = state_;
  const QString text = platform::DecodeText(PressKey(*key, state_));
  if (!text.isEmpty()) {
    TypeInto(target_, text);
    emit Typed(text);
  }
  if (state_.caps != before.caps || state_.shift != before.shift) {
    Relabel();
    emit StateChanged(state_);
  }
  if (target_) target_->setFocus();
}

void SecureKeyboardPanel::PressBackspace() { BackspaceIn(target_); }

void SecureKeyboardPanel::TypeInto(QLineEdit* box, const QString& text) {
  if (box == nullptr) return;
  box->insert(text);  // over the selection, or at the caret; caret after it
  box->setFocus();
}

void SecureKeyboardPanel::BackspaceIn(QLineEdit* box) {
  if (box == nullptr) return;
  box->backspace();  // the selection, else the character before the caret
  box->setFocus();
}

void SecureKeyboardPanel::Relabel() {
  for (const SecureKeyboardKey& key : SecureKeyboardKeys()) {
    QPushButton* button = keys_.at(key.id);
    button->setText(platform::DecodeText(KeyCaption(key, state_)));
    if (key.kind == KeyKind::Caps) button->setChecked(state_.caps);
    if (key.kind == KeyKind::Shift) button->setChecked(state_.shift);
  }
}

}  // namespace keyward
