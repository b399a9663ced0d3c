#pragma once
// CPasswordGeneratorDlg ("Password Generator"): picks character classes and
// a length, generates passwords as often as asked (each kept in the
// password box's list while the dialog is open) and copies the chosen one to
// the clipboard. Free-standing, it has no OK button and Enter generates.
// The settings are read when it opens and written when it closes, whatever
// the button.
#include <QDialog>
#include <QString>
#include <string>

#include "core/tools/password_generator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace keyward {

class CPasswordGeneratorDlg : public QDialog {
  Q_OBJECT

 public:
  CPasswordGeneratorDlg(const std::string& settingsPath, bool freeStanding, QWidget* parent = nullptr);
  ~CPasswordGeneratorDlg() override;

  // The password box's text as the system's bytes.
  std::string PasswordText() const;

  // Takes the controls' data and writes the settings back; called once the
  // dialog has closed, however it closed.
  void SaveOnClose();

 public slots:
  // OK closes the dialog; without an OK button it generates instead.
  void accept() override;

 protected:
  // F1 opens help like the help button.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnClassClicked();
  void OnLengthChanged();
  void OnGenerate();
  void OnCopy();
  void OnPasswordChosen(int index);
  void OnHelp();

  void ApplyGenerateRule();
  // Controls to members, members to controls.
  void StoreData();
  void ShowData();

  std::string settingsPath_;
  bool freeStanding_;
  bool initialised_ = false;
  bool showing_ = false;  // ShowData() is writing the controls
  GeneratorSettings settings_;
  QString strength_;
  QString password_;

  QCheckBox* upperCase_;
  QCheckBox* lowerCase_;
  QCheckBox* numbers_;
  QCheckBox* special_;
  QLineEdit* length_;
  QLabel* strengthLabel_;
  QComboBox* passwordBox_;
  QPushButton* generate_;
  QPushButton* ok_;
};

// Runs the generator modally on the settings file. Returns 1 for OK and 2
// for Cancel or the close box; either way the password becomes the text the
// password box held when the dialog closed.
int RunPasswordGeneratorDialog(const std::string& settingsPath, bool freeStanding, std::string& password,
                               QWidget* parent = nullptr);

}  // namespace keyward
