/*
 * Delays searches while typing with the single-shot pause_ timer, sends an empty search at once
 * when the box is cleared, and on Enter stops the timer and emits search, confirm and open in that
 * order. Completions come from a string list model that SetHistory replaces.
 */
#include "host/window/search_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

namespace host {

SearchBox::SearchBox(QWidget* parent) : QLineEdit(parent), history_(new QStringListModel(this)) {
  setObjectName(QStringLiteral("search"));
  setPlaceholderText(tr("Search names and fields (Ctrl+F)"));
  setClearButtonEnabled(true);
  auto* completer = new QCompleter(history_, this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  setCompleter(completer);

  pause_.setSingleShot(true);
  pause_.setInterval(250);
  // Uses the trimmed text, so leading or trailing spaces do not change the search.
  connect(&pause_, &QTimer::timeout, this, [this] { emit searchRequested(text().trimmed()); });
  // Typing, the clear button and the completer all change the text:
  // clearing goes back to the folder at once, a text waits for a pause.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
    if (now.trimmed().isEmpty()) {
      pause_.stop();
      emit searchRequested(QString());
    } else {
      // start restarts a running timer, so each key pushes the search back by the delay: typing
      // "abc" quickly searches once, for "abc".
      pause_.start();
    }
  });
  connect(this, &QLineEdit::returnPressed, this, [this] {
    const QString searched = text().trimmed();
    // Enter on a blank box emits nothing.
    if (searched.isEmpty()) return;
    pause_.stop();
    emit searchRequested(searched);
    emit searchConfirmed(searched);
    emit openResultRequested();
  });
}

void SearchBox::keyPressEvent(QKeyEvent* event) {
  // The completer's list, when open, takes its own keys.
  const bool listOpen = completer()->popup() != nullptr && completer()->popup()->isVisible();
  // Esc and Down are handled here only without modifiers; Esc on an empty box falls through to
  // QLineEdit.
  if (!listOpen && event->modifiers() == Qt::NoModifier) {
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
      clear();
      return;
    }
    if (event->key() == Qt::Key_Down) {
      emit resultsRequested();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void SearchBox::SetHistory(const QStringList& texts) { history_->setStringList(texts); }

void SearchBox::Reset() {
  pause_.stop();
  // Blocking signals keeps clear from emitting textChanged, so no empty search is sent.
  const QSignalBlocker quiet(this);
  clear();
}

}  // namespace host
