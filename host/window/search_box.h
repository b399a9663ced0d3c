#pragma once
// The search box: the text typed searches after a short pause; Enter keeps
// it in the user's search history, which the box offers as completions.
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

class QStringListModel;

namespace host {

class SearchBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit SearchBox(QWidget* parent = nullptr);

  // The pause after the last key before the search runs.
  void SetDelay(int ms) { pause_.setInterval(ms); }
  void SetHistory(const QStringList& texts);
  // Empties the box without a search (a database closed).
  void Reset();

 signals:
  // The text to search for after a pause in typing; empty when the box was
  // cleared.
  void searchRequested(const QString& text);
  // Enter on a text: it goes into the history.
  void searchConfirmed(const QString& text);

 private:
  QTimer pause_;
  QStringListModel* history_;
};

}  // namespace host
