#pragma once
// File > Import: what another program's export file holds (its format, the
// first logins without their passwords, how many there are, the records
// left out) and the folder they go to. Import runs the library's import.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace host {

class Library;
struct DatabaseSession;

// The library's import report, read.
struct ImportCounts {
  int imported = 0;
  int duplicates = 0;
  QStringList leftOut;  // "line L: reason"
};
ImportCounts ParseImportReport(const std::string& report);

class ImportDialog : public QDialog {
  Q_OBJECT
 public:
  // The logins shown before the import.
  static constexpr int kPreviewRows = 20;

  ImportDialog(const Library& lib, const DatabaseSession& session, const QString& exportPath,
               QWidget* parent = nullptr);

  // After Import: what the library did.
  const ImportCounts& Counts() const { return counts_; }
  QString FolderName() const;
  void accept() override;

 private:
  // Reads the file again as the chosen format says.
  void LoadPreview();

  const Library& lib_;
  const DatabaseSession& session_;
  QString exportPath_;
  QComboBox* format_;
  QLineEdit* folder_;
  QLabel* count_;
  QTableWidget* preview_;
  QPlainTextEdit* leftOut_;
  QPushButton* import_;
  ImportCounts counts_;
};

}  // namespace host
