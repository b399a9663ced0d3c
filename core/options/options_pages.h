#pragma once
// The pages of the options sheet and the two ways to run it: every page
// (RunOptionsSheet) and the BackUp page alone (RunBackUpOptionsSheet). Each
// page edits a group of the settings of option_settings.h.
#include <string>

#include "core/options/option_settings.h"
#include "core/options/tree_prop_sheet.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace keyward {

class CPropertyOptionGeneral : public CPropertyPage {
  Q_OBJECT
 public:
  CPropertyOptionGeneral();

 protected:
  void Load() override;
  void Write() override;

 private:
  void UpdateEnabling();
  GeneralOptions asRead_;
  QButtonGroup* browser_;
  QLineEdit* browserPath_;
  QPushButton* browse_;
  QCheckBox* associate_;
  QCheckBox* systray_;
  QCheckBox* gridLines_;
};

class CPropertyOptionStartup : public CPropertyPage {
  Q_OBJECT
 public:
  CPropertyOptionStartup();

 protected:
  void Load() override;
  void Write() override;

 private:
  void UpdateEnabling();
  StartupOptions asRead_;
  QButtonGroup* loadFile_;
  QLineEdit* filePath_;
  QPushButton* browse_;
  QButtonGroup* startMode_;
  QCheckBox* autorun_;
};

class CPropertyOptionBackUp : public CPropertyPage {
  Q_OBJECT
 public:
  CPropertyOptionBackUp();

 protected:
  void Load() override;
  void Write() override;

 private:
  void UpdateEnabling();
  void ClearFolder();
  BackupOptions asRead_;
  // The folder the two folder buttons act on: as read, defaulted or chosen.
  std::string folder_;
  QCheckBox* enabled_;
  QLineEdit* path_;
  QPushButton* browse_;
  QSpinBox* copies_;
};

class CPropertyKeyboardGeneral : public CPropertyPage {
  Q_OBJECT
 public:
  CPropertyKeyboardGeneral();

 protected:
  void Load() override;
  void Write() override;

 private:
  KeyboardOptions asRead_;
  QButtonGroup* escAction_;
};

class CPropertyHotkey : public CPropertyPage {
  Q_OBJECT
 public:
  CPropertyHotkey();

 protected:
  void Load() override;
  void Write() override;

 private:
  void LoadList(const std::vector<Hotkey>& hotkeys);
  void AppendRow(const Hotkey& hotkey);
  void ShowRow(int row, const Hotkey& hotkey);
  bool ReadControls(Hotkey& hotkey) const;
  void UpdateEnabling();
  void Add();
  void Update();
  void Remove();
  void RestoreDefaults();
  HotkeyOptions asRead_;
  // The list's entries, row by row.
  std::vector<Hotkey> hotkeys_;
  QCheckBox* enabled_;
  QTreeWidget* list_;
  QComboBox* action_;
  QKeySequenceEdit* key_;
};

class CPropertyOptionSecurity1 : public CPropertyPage {
  Q_OBJECT
 public:
  CPropertyOptionSecurity1();

 protected:
  void Load() override;
  void Write() override;

 private:
  SecurityOptions asRead_;
  QCheckBox* clearAtExit_;
  QCheckBox* clearAtMinimize_;
  QCheckBox* lockAtMinimize_;
  QCheckBox* autoLock_;
  QSpinBox* lockoutSeconds_;
  QSpinBox* wipeCount_;
  QSpinBox* clearSeconds_;
};

// Our own page: other programs' secrets on the session bus.
class CPropertyOptionSecretService : public CPropertyPage {
  Q_OBJECT
 public:
  CPropertyOptionSecretService();

 protected:
  void Load() override;
  void Write() override;

 private:
  SecretServiceOptions asRead_;
  QCheckBox* enabled_;
  QLineEdit* folder_;
};

class CPropertyOptionUserManagement : public CPropertyPage {
  Q_OBJECT
 public:
  CPropertyOptionUserManagement();

 protected:
  void Load() override;
  void Write() override;

 private:
  bool asRead_ = false;
  QCheckBox* folderPer_;
};

// Help contexts of the pages.
inline constexpr int kHelpOptionsGeneral = 1280;
inline constexpr int kHelpOptionsStartup = 1290;
inline constexpr int kHelpOptionsBackUp = 1300;
inline constexpr int kHelpOptionsUsers = 1270;

// The sheet with every page, General shown first; on the current session's
// database and user key (the User Management page).
void RunOptionsSheet(QWidget* parent = nullptr);
// The sheet with the BackUp page alone.
void RunBackUpOptionsSheet(QWidget* parent = nullptr);
// The sheet with the Startup page alone (the log-on dialog's command).
void RunStartupOptionsSheet(QWidget* parent = nullptr);

}  // namespace keyward
