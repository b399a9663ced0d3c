#pragma once
// Test builds only (formtab_testseam and the tests): answers the dialogs
// that come up, formtab's own and the core library's alike, from an answer
// file, so end-to-end tests can log on and save without a person. The
// release formtab carries none of this.
//
// The file (named by FORMTAB_TEST_ANSWERS) holds JSON lines, read again each
// time a dialog opens; each line answers one dialog, the first unused line
// whose "dialog" names the dialog that opened:
//   {"dialog": "112", "set": {"1039": "secret"}, "press": "OK"}
// "dialog": the dialog's objectName (its numeric id, "112" log-on, "2005"
//   save web form, ...), its class ("QMessageBox", "QFileDialog") or its
//   window title.
// "set": control objectName -> text: a line edit's text, a combo box's
//   item of that text, a check box "1"/"0"; for a QFileDialog the key
//   "file" selects that file.
// "press": a button's objectName ("1", "2"), or "OK", "Cancel", "Yes",
//   "No": the dialog's button of that role or text. Missing: "OK".
// A dialog no line names is cancelled (a message box: Cancel, else No; said
// on stderr), so a test never hangs on it and never says Yes by default.
#include <QObject>
#include <QString>
#include <QStringList>
#include <set>

class QWidget;

namespace keyward::formtab {

class TestAnswers : public QObject {
  Q_OBJECT
 public:
  explicit TestAnswers(QString file, QObject* parent = nullptr);

  // Answers from the file FORMTAB_TEST_ANSWERS names (none when unset).
  static void InstallFromEnvironment();

  // The "dialog" of each line used, in order; "-" + the class of each
  // dialog no line named (cancelled).
  const QStringList& log() const { return log_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Answer(QWidget* dialog);

  QString file_;
  std::set<int> used_;  // lines of the file already given to a dialog
  QStringList log_;
};

}  // namespace keyward::formtab
