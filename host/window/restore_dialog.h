#pragma once
// File > Restore from Backup: the backup copies of the open database in the
// backup folder, newest first, with when they were made and their sizes.
// Restore copies the chosen one to a new file (never over an existing one);
// the window then opens that file.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <string>

class QLabel;
class QPushButton;
class QTableWidget;

namespace host {

class Library;

class RestoreDialog : public QDialog {
  Q_OBJECT
 public:
  enum Column { kMade, kSize, kFile, kColumns };

  RestoreDialog(const Library& lib, const std::string& databasePath, QWidget* parent = nullptr);

  // The backup folder the settings name.
  const QString& BackupFolder() const { return folder_; }
  // The copies listed, as the table shows them now (full paths).
  QStringList ListedCopies() const;
  // The copy of the current row ("" when none).
  QString ChosenCopy() const;
  // Copies the chosen backup to newPath, which must not exist yet, and
  // closes the dialog; false when nothing was made (the reason was said).
  bool RestoreTo(const QString& newPath);
  // The file made by the restore ("" before).
  const QString& RestoredPath() const { return restored_; }

 private:
  // Restore: asks for the new file, then restores to it.
  void OnRestoreClicked();
  // A name for the new file beside the database that is not taken yet.
  QString SuggestedPath() const;

  const Library& lib_;
  QString databasePath_;
  QString folder_;
  QLabel* where_;
  QTableWidget* copies_;
  QPushButton* restore_;
  QString restored_;
};

}  // namespace host
