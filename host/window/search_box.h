#pragma once
// The search box: the text typed searches after a short pause; Enter keeps
// it in the user's search history, which the box offers as completions, and
// asks for the result to be opened. Esc empties the box (an empty box leaves
// Esc to the window); Down moves into the results.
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
  // Enter after the search ran: open the chosen result, or the first.
  void openResultRequested();
  // Down: the focus goes to the results.
  void resultsRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTimer pause_;
  QStringListModel* history_;
};

}  // namespace host
