#pragma once
// CDBPropertiesDlg ("Database Properties"): facts about a password database
// (Summary), its document properties (General) and its event log settings
// with the log itself (Event Log), with Compact Now and Clear Log. Read-only,
// it only shows them. Each page keeps the values it showed at opening, so
// that OK writes only what the user changed.
#include <QDialog>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "core/options/db_properties.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace keyward {

// The Summary tab: every value read-only.
class CDBPropertiesPageGeneralDlg : public QWidget {
  Q_OBJECT

 public:
  explicit CDBPropertiesPageGeneralDlg(QWidget* parent = nullptr);

  void Show(const std::string& dbPath, const DatabaseSummary& summary);
  void ShowSize(const std::string& size);

 private:
  QLineEdit* title_;
  QLineEdit* fileName_;
  QLineEdit* size_;
  QLineEdit* created_;
  QLineEdit* encryption_;
  QLineEdit* version_;
  QLineEdit* folders_;
  QLineEdit* objects_;
};

// The General tab: the seven document properties.
class CDBPropertiesPageSummaryDlg : public QWidget {
  Q_OBJECT

 public:
  explicit CDBPropertiesPageSummaryDlg(QWidget* parent = nullptr);

  void Show(const DocumentProperties& properties, bool readOnly);
  const DocumentProperties& Loaded() const { return loaded_; }
  DocumentProperties Edited() const;

 private:
  std::array<QLineEdit*, kDocumentPropertyCount - 1> boxes_;  // title .. category
  QPlainTextEdit* comments_;
  DocumentProperties loaded_;
};

// The Event Log tab: the switches, Clear Log, and the events, newest first.
class CDBPropertiesPageLogDlg : public QWidget {
  Q_OBJECT

 public:
  explicit CDBPropertiesPageLogDlg(QWidget* parent = nullptr);

  void Show(const std::string& dbPath, const LogSwitches& stored, const std::vector<EventLogEntry>& events,
            bool readOnly);
  // The switches as the page showed them at opening (a missing one as its
  // default), and as they are now.
  const LogSwitches& Loaded() const { return loaded_; }
  LogSwitches Edited() const;

  void OnBnClickedViewlogBtn1();  // Clear Log
  void FillEventList(const std::vector<EventLogEntry>& events);

 private:
  void UpdateEnabledControls();

  std::string dbPath_;
  bool readOnly_ = false;
  QCheckBox* enabled_;
  QSpinBox* days_;
  std::array<QCheckBox*, kLogSwitchCount - kFirstEventSwitch> eventTypes_;  // logpar1 .. logpar7
  QPushButton* clear_;
  QTreeWidget* events_;
  LogSwitches loaded_{};
};

// The tab control: owns the three pages and switches between them.
class CDBPropertiesTabManager : public QTabWidget {
  Q_OBJECT

 public:
  explicit CDBPropertiesTabManager(QWidget* parent = nullptr);

  CDBPropertiesPageGeneralDlg* SummaryPage() const { return summary_; }
  CDBPropertiesPageSummaryDlg* PropertiesPage() const { return properties_; }
  CDBPropertiesPageLogDlg* LogPage() const { return log_; }

 private:
  CDBPropertiesPageGeneralDlg* summary_;
  CDBPropertiesPageSummaryDlg* properties_;
  CDBPropertiesPageLogDlg* log_;
};

class CDBPropertiesDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpContext = 1130;

  CDBPropertiesDlg(const std::string& dbPath, const std::string& userKey, bool readOnly,
                   QWidget* parent = nullptr);

  CDBPropertiesTabManager* Tabs() const { return tabs_; }

  void OnBnClickedCompactCmd();
  // Moves the file to sealed values: the administrator only, with the
  // password of every user who may log on, after a backup copy.
  void OnBnClickedUpgradeEncryptionCmd();

 public slots:
  void accept() override;  // OK: writes what changed

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string dbPath_;
  std::string userKey_;
  bool readOnly_;
  CDBPropertiesTabManager* tabs_;
  QPushButton* compact_;
  QPushButton* upgrade_;
};

// Runs the dialog modally: 1 (OK) or 2 (Cancel, or where no GUI can start).
int RunDBProperties(const std::string& dbPath, const std::string& userKey, bool readOnly,
                    QWidget* parent = nullptr);

}  // namespace keyward
