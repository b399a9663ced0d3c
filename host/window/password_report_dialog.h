#pragma once
// Tools > Password Report: how many of the objects with a password are in
// each class (weak, reused, old, expired, expiring), a bar each, and the
// objects in a class in a sortable table whose rows open the object. It
// shows names, dates and strengths; never a password.
#include <QDialog>
#include <functional>
#include <vector>

#include "host/password_report.h"

class QLabel;
class QProgressBar;
class QTableWidget;

namespace host {

class PasswordReportDialog : public QDialog {
  Q_OBJECT
 public:
  enum Column { kName, kFolder, kClasses, kStrength, kLastChange, kExpiry, kColumns };

  // openObject opens an object for editing (the window's editor).
  PasswordReportDialog(const PasswordReportLines& report, std::function<void(int)> openObject,
                       QWidget* parent = nullptr);

  // Shows another report (after an object was edited).
  void ShowReport(const PasswordReportLines& report);

 private:
  void OpenRow(int row);

  std::function<void(int)> openObject_;
  QLabel* checked_;
  std::vector<QLabel*> counts_;
  std::vector<QProgressBar*> bars_;
  QTableWidget* table_;
};

}  // namespace host
