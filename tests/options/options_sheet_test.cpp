// The options sheet driven headless: its tree, what OK, Apply and Cancel
// write, each page's rules, the hotkey list and the backup folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/db/params.h"
#include "core/frame/constants.h"
#include "core/frame/library.h"
#include "core/frame/session.h"
#include "core/frame/settings.h"
#include "core/logon/logon_dlg.h"
#include "core/options/help.h"
#include "core/options/hotkey_keys.h"
#include "core/options/option_files.h"
#include "core/options/options_pages.h"
#include "core/resources/ids.h"
#include "keyward/keyward.h"
#include "platform/folders.h"
#include "platform/gui/modal.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

namespace fs = std::filesystem;
using namespace keyward;
using kwtest::Control;

// Points the settings layer at the ini file before each read, so the test sees what the sheet
// wrote to disk. "(missing)" is the default that the tests compare against when a key must not
// have been written.
std::string Stored(const char* section, const char* key) {
  SetSettingsFile(GetIniFilePath());
  return ReadSettingString(section, key, "(missing)");
}

// Runs the sheet; drive gets the sheet (and any file dialog the test
// answers through chooseFolder) and ends it.
class OptionsSheet : public testing::Test {
 protected:
  // Each test starts with no ini file, no autostart entry, no default backup folder and no open
  // database path. That way "(missing)" results, created folders and disabled database controls
  // come only from the test's own run.
  void SetUp() override {
    fs::remove(GetIniFilePath());
    fs::remove(AutostartFilePath());
    fs::remove_all(DefaultBackupFolder());
    CurrentSession().databasePath.clear();
  }
  // The hook installed by Run captures Run's parameters by reference, so it is cleared before
  // those references could be used by a later test.
  void TearDown() override { platform::SetRunModalHook(nullptr); }

  // fileChoice: what a file or folder dialog answers ("" cancels).
  // open: what opens the sheet, when not RunOptionsSheet or RunBackUpOptionsSheet.
  void Run(std::function<void(QDialog&)> drive, bool backUpAlone = false, QString fileChoice = {},
           std::function<void()> open = {}) {
    // Every modal dialog opened during the test comes here instead of a real event loop. File
    // dialogs are answered straight from fileChoice. Any other dialog, the sheet, is shown and
    // handed to drive, and the accept or reject done inside drive becomes the returned result.
    platform::SetRunModalHook([&](QDialog& dialog) {
      if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        // An empty fileChoice stands for the user cancelling the file or folder dialog.
        if (fileChoice.isEmpty()) return int(QDialog::Rejected);
        files->selectFile(fileChoice);
        return int(QDialog::Accepted);
      }
      // The dialog is shown before drive runs, because isVisible checks and the tree's viewport
      // width only hold for a shown widget.
      dialog.show();
      drive(dialog);
      return dialog.result();
    });
    // open lets a test reach the sheet through another entry point, such as the log-on dialog's
    // command. Otherwise backUpAlone picks the backup-only sheet over the full one.
    if (open)
      open();
    else if (backUpAlone)
      RunBackUpOptionsSheet();
    else
      RunOptionsSheet();
  }

  // Switches pages as a user's tree click would: it finds the item whose UserRole data holds the
  // page widget's pointer and makes that item current.
  static void Show(QDialog& sheet, int pageId) {
    auto* tree = Control<QTreeWidget>(sheet, ids::kOptionsTree);
    QWidget* page = Control<QWidget>(sheet, pageId);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      // The first matching item is made current, and the helper returns at once.
      if ((*it)->data(0, Qt::UserRole).value<void*>() == page) return tree->setCurrentItem(*it);
    }
    // FAIL returns from this helper only, so the drive callback that called it keeps running after
    // the failure is recorded.
    FAIL() << "no page " << pageId;
  }
  // click() emits the button's signals as a real press does, so check boxes and radio buttons also
  // toggle.
  static void Click(QDialog& sheet, int id) { Control<QAbstractButton>(sheet, id)->click(); }
};

TEST_F(OptionsSheet, TheTreeHoldsThePagesUnderTheirParents) {
  // Collects the help context ids requested through the help hook, so the test can check which
  // pages have help.
  std::vector<int> help;
  SetHelpHook([&](int context) { help.push_back(context); });
  Run([&](QDialog& sheet) {
    auto* tree = Control<QTreeWidget>(sheet, ids::kOptionsTree);
    QStringList nodes;
    // Child items are indented by two spaces, so the expected list shows that three parents have
    // children and User Management stands alone at the top level.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      nodes << ((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
    EXPECT_EQ(
        (QStringList{"General Preferences", "  General", "  Startup", "  BackUp", "Keyboard", "  General",
                     "  Global Hotkeys", "Security", "  General", "  Secret Service", "User Management"}),
        nodes);
    // The tree is at least 160 wide, and its viewport is as wide as column 0's content.
    EXPECT_GE(tree->width(), 160);
    // QTreeView declares sizeHintForColumn as protected. The cast reaches the public
    // QAbstractItemView declaration, and the call still dispatches to the tree's own override.
    EXPECT_GE(tree->viewport()->width(),
              static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0));  // no node's text is cut
    // The General page under General Preferences is shown as soon as the sheet opens, without any
    // tree click.
    EXPECT_TRUE(Control<QWidget>(sheet, ids::kOptionsGeneralPage)->isVisible());
    // This help click is on the initial General page. The expected vector at the end holds only
    // kHelpOptionsGeneral, so this click adds one entry and the later click on Security adds none.
    Click(sheet, ids::kOptionsHelp);
    // Top-level item 1 is Keyboard. Selecting a parent shows a text naming that parent instead of
    // a page.
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_EQ("Please select a child item of 'Keyboard'.",
              Control<QLabel>(sheet, ids::kOptionsParentText)->text());
    Show(sheet, ids::kOptionsSecurityPage);
    kwtest::RenderIfAsked(sheet, "options-security");
    Click(sheet, ids::kOptionsHelp);  // no help for this page
    sheet.reject();
  });
  // The hook is cleared before asserting, because its lambda captures the local vector by
  // reference.
  SetHelpHook(nullptr);
  EXPECT_EQ((std::vector<int>{kHelpOptionsGeneral}), help);
}

TEST_F(OptionsSheet, OkWritesOnlyThePagesShownAndOnlyWhatChanged) {
  Run([&](QDialog& sheet) {
    kwtest::RenderIfAsked(sheet, "options-general");
    // Choosing the custom browser enables the path field, which the next line checks before text
    // is typed into it.
    Click(sheet, ids::kOptionsCustomBrowser);
    EXPECT_TRUE(Control<QLineEdit>(sheet, ids::kOptionsBrowserPath)->isEnabled());
    Control<QLineEdit>(sheet, ids::kOptionsBrowserPath)->setText("/usr/bin/browser");
    Show(sheet, ids::kOptionsKeyboardPage);
    kwtest::RenderIfAsked(sheet, "options-keyboard");
    Click(sheet, ids::kOptionsEscLock);
    Click(sheet, ids::kOk);
  });
  // The keys changed on the two pages that were shown are written. Keys on pages never opened, and
  // keys for controls left as they were, stay missing. No autostart entry is made.
  EXPECT_EQ("3", Stored("Options", "brwmode"));
  EXPECT_EQ("/usr/bin/browser", Stored("Options", "brwpath"));
  EXPECT_EQ("3", Stored("Options", "escclick"));
  EXPECT_EQ("(missing)", Stored("Options", "regext"));
  EXPECT_EQ("(missing)", Stored("Options", "wipecount"));
  EXPECT_EQ("(missing)", Stored("Options", "automaticlockout"));
  EXPECT_EQ("(missing)", Stored("BackUp", "path"));
  EXPECT_FALSE(fs::exists(AutostartFilePath()));
}

TEST_F(OptionsSheet, TheSecretServiceIsOffByDefaultAndItsFolderIsWrittenWhenChanged) {
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsSecretServicePage);
    kwtest::RenderIfAsked(sheet, "options-secret-service");
    EXPECT_FALSE(Control<QCheckBox>(sheet, ids::kOptionsSecretService)->isChecked());
    // The box starts unchecked, and the folder field shows "Secret Service" as its default.
    EXPECT_EQ("Secret Service", Control<QLineEdit>(sheet, ids::kOptionsSecretServiceFolder)->text());
    Click(sheet, ids::kOptionsSecretService);
    Click(sheet, ids::kOk);
  });
  EXPECT_EQ("1", Stored("Options", "secretservice"));
  // Turning the service on does not write the folder while the folder still holds its default.
  EXPECT_EQ("(missing)", Stored("Options", "ssfolder")) << "the default folder is not written";
  // The second run reads the stored flag back, and a folder other than the default is then
  // written.
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsSecretServicePage);
    EXPECT_TRUE(Control<QCheckBox>(sheet, ids::kOptionsSecretService)->isChecked());
    Control<QLineEdit>(sheet, ids::kOptionsSecretServiceFolder)->setText("Programs");
    Click(sheet, ids::kOk);
  });
  EXPECT_EQ("Programs", Stored("Options", "ssfolder"));
}

TEST_F(OptionsSheet, CancelWritesNothingAndApplyWritesAtOnce) {
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsSecurityPage);
    // The lockout seconds box is enabled only while auto-lock is checked.
    EXPECT_FALSE(Control<QSpinBox>(sheet, ids::kOptionsLockoutSeconds)->isEnabled());
    Click(sheet, ids::kOptionsAutoLock);
    EXPECT_TRUE(Control<QSpinBox>(sheet, ids::kOptionsLockoutSeconds)->isEnabled());
    Control<QSpinBox>(sheet, ids::kOptionsWipeCount)->setValue(7);
    // The clear-clipboard default is 30, and 0 is accepted as a value.
    EXPECT_EQ(30, Control<QSpinBox>(sheet, ids::kOptionsClearClipboardSeconds)->value());
    Control<QSpinBox>(sheet, ids::kOptionsClearClipboardSeconds)->setValue(0);
    // The wipe count is capped at 100.
    EXPECT_EQ(100, Control<QSpinBox>(sheet, ids::kOptionsWipeCount)->maximum());
    auto* apply = Control<QPushButton>(sheet, ids::kOptionsApply);
    // Apply is enabled once a page has changes, and it is disabled again after it writes.
    EXPECT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_FALSE(apply->isEnabled());
    // Apply has written to disk while the sheet is still open.
    EXPECT_EQ("7", Stored("Options", "wipecount"));
    EXPECT_EQ("0", Stored("Options", "clearcbseconds"));
    // This later change is dropped by Cancel, so wipecount stays 7. The stored automaticlockout
    // proves that Apply also wrote the check box.
    Control<QSpinBox>(sheet, ids::kOptionsWipeCount)->setValue(9);
    sheet.reject();
  });
  EXPECT_EQ("7", Stored("Options", "wipecount"));
  EXPECT_EQ("1", Stored("Options", "automaticlockout"));
}

// The entry starts the desktop program beside the library, whichever
// program shows the page (here the test itself), and is touched only when
// the box changes.
TEST_F(OptionsSheet, TheStartupEntryFollowsChangesOfTheBoxAndNamesTheDesktopProgram) {
  // Opens the sheet on the Startup page and sets the autorun box only when a value is given. With
  // nullopt the box is left alone, so nothing on the page changes.
  auto okOnStartupPage = [&](std::optional<bool> autorun) {
    Run([&](QDialog& sheet) {
      Show(sheet, ids::kOptionsStartupPage);
      if (autorun) Control<QCheckBox>(sheet, ids::kOptionsAutorun)->setChecked(*autorun);
      Click(sheet, ids::kOk);
    });
  };
  // Only showing the page writes no autorun key and makes no entry.
  okOnStartupPage(std::nullopt);
  EXPECT_FALSE(fs::exists(AutostartFilePath()));
  EXPECT_EQ("(missing)", Stored("Options", "autorun"));

  // An explicit false writes autorun as "0" but makes no startup entry.
  okOnStartupPage(false);
  EXPECT_FALSE(fs::exists(AutostartFilePath()));
  EXPECT_EQ("0", Stored("Options", "autorun"));

  // Checking the box creates an entry whose Exec line quotes the host program in the library
  // folder, ending with a newline.
  okOnStartupPage(true);
  const std::string entry = kwtest::ReadFileBytes(AutostartFilePath());
  EXPECT_NE(std::string::npos, entry.find("[Desktop Entry]"));
  EXPECT_NE(std::string::npos, entry.find("Exec=\"" + LibraryFolder() + kHostProgramFileName + "\"\n"))
      << entry;
  // The path of the test binary, which is the program that showed the page, must not appear in the
  // entry.
  EXPECT_EQ(std::string::npos, entry.find(QCoreApplication::applicationFilePath().toStdString())) << entry;

  // An entry the user removed by hand stays removed while the box stays.
  fs::remove(AutostartFilePath());
  // The box is already checked, so nothing changed and the entry is not recreated.
  okOnStartupPage(true);
  EXPECT_FALSE(fs::exists(AutostartFilePath()));

  // With the entry put back, unchecking the box removes it.
  kwtest::WriteFileBytes(AutostartFilePath(), entry);
  okOnStartupPage(false);
  EXPECT_FALSE(fs::exists(AutostartFilePath()));
}

TEST_F(OptionsSheet, SwitchingTheCustomFileOffAndOnEmptiesThePath) {
  SetSettingsFile(GetIniFilePath());
  // Seeds the startup settings that the page reads when it opens, including a path for each of
  // dbpath and iedbpath.
  WriteSettingInt("Options", "loadfile", 3);
  WriteSettingString("Options", "dbpath", "/data/old.zorvik");
  WriteSettingString("Options", "iedbpath", "/data/toolbar.zorvik");
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsStartupPage);
    kwtest::RenderIfAsked(sheet, "options-startup");
    EXPECT_EQ("/data/old.zorvik", Control<QLineEdit>(sheet, ids::kOptionsFilePath)->text());
    // Picking Recent File disables the path field.
    Click(sheet, ids::kOptionsRecentFile);
    EXPECT_FALSE(Control<QLineEdit>(sheet, ids::kOptionsFilePath)->isEnabled());
    // Switching back to the custom file empties the path instead of bringing back the old one.
    Click(sheet, ids::kOptionsCustomFile);
    EXPECT_EQ("", Control<QLineEdit>(sheet, ids::kOptionsFilePath)->text());
    Click(sheet, ids::kOk);
  });
  // The empty path is written over the old dbpath. iedbpath is not on this page and keeps its
  // value.
  EXPECT_EQ("", Stored("Options", "dbpath"));
  EXPECT_EQ("/data/toolbar.zorvik", Stored("Options", "iedbpath"));
}

TEST_F(OptionsSheet, UserManagementWithoutADatabaseIsDisabled) {
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsUsersPage);
    kwtest::RenderIfAsked(sheet, "options-users");
    // SetUp cleared the session's database path, so the folderper box is disabled, and OK still
    // closes the sheet.
    EXPECT_FALSE(Control<QCheckBox>(sheet, ids::kOptionsFolderPer)->isEnabled());
    Click(sheet, ids::kOk);
  });
}

TEST_F(OptionsSheet, UserManagementReadsAndWritesTheDatabaseParameter) {
  kwtest::TempDir dir;
  // The test works on a copy of a test database in a temporary folder. With the session pointing
  // at that copy, the box is enabled, unlike in the test before.
  const std::string database = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session(database);
  // The parameter starts at 0 in the copy.
  ASSERT_EQ(0, GetDBParamInt("folderper", database, ""));
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsUsersPage);
    auto* box = Control<QCheckBox>(sheet, ids::kOptionsFolderPer);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    Click(sheet, ids::kOk);
  });
  // OK writes the parameter into the database, not into the ini file.
  EXPECT_EQ(1, GetDBParamInt("folderper", database, ""));
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsUsersPage);
    EXPECT_TRUE(Control<QCheckBox>(sheet, ids::kOptionsFolderPer)->isChecked());
    sheet.reject();
  });
}

// Opens the sheet through RunOptions with a database path, a user key and user id 5. Afterwards
// the session must still hold those values.
TEST_F(OptionsSheet, TheExportKeepsItsDatabaseUserKeyAndUserAfterwards) {
  kwtest::SessionScope restore("");
  int pages = 0;
  // The hook counts the top-level tree items and rejects the dialog at once, without showing it.
  platform::SetRunModalHook([&](QDialog& dialog) {
    pages = Control<QTreeWidget>(dialog, ids::kOptionsTree)->topLevelItemCount();
    return int(QDialog::Rejected);
  });
  RunOptions("/data/open.zorvik", "user key", 5);
  // The full sheet has four top-level items; the backup sheet afterwards has one.
  EXPECT_EQ(4, pages);  // General Preferences, Keyboard, Security, User Management
  EXPECT_EQ("/data/open.zorvik", CurrentSession().databasePath);
  EXPECT_EQ("user key", CurrentSession().userKey);
  EXPECT_EQ(5, CurrentSession().userId);
  RunOptionsBackUp();
  EXPECT_EQ(1, pages);
}

// ---- Hotkeys ----------------------------------------------------------------

class HotkeyPage : public OptionsSheet {
 protected:
  // The combo index is action - 1, so action ids follow the combo's order starting at 1. Add uses
  // whatever action and key are set at that moment.
  static void AddHotkey(QDialog& sheet, int action, QKeyCombination key) {
    Control<QComboBox>(sheet, ids::kHotkeysAction)->setCurrentIndex(action - 1);
    Control<QKeySequenceEdit>(sheet, ids::kHotkeysKey)->setKeySequence(QKeySequence(key));
    Click(sheet, ids::kHotkeysAdd);
  }
  static QTreeWidget* List(QDialog& sheet) { return Control<QTreeWidget>(sheet, ids::kHotkeysList); }
};

TEST_F(HotkeyPage, RestoreDefaultsThenCancelKeepsTheDefaultHotkey) {
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsHotkeyPage);
    // The list is disabled until the Enabled box is checked.
    EXPECT_FALSE(List(sheet)->isEnabled());
    Click(sheet, ids::kHotkeysEnabled);
    // Restore Defaults fills the list with a single entry, the default hotkey.
    Click(sheet, ids::kHotkeysRestore);
    ASSERT_EQ(1, List(sheet)->topLevelItemCount());
    EXPECT_EQ("General: Activate Zorvik Password Manager", List(sheet)->topLevelItem(0)->text(0));
    // The key column shows the native text of Ctrl+Shift+A.
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A).toString(QKeySequence::NativeText),
              List(sheet)->topLevelItem(0)->text(1));
    kwtest::RenderIfAsked(sheet, "options-hotkeys");
    sheet.reject();
  });
  // After Cancel, reading gives the options switched off and holding the default hotkey.
  EXPECT_EQ((HotkeyOptions{false, {kDefaultHotkey}}), ReadHotkeyOptions());
}

TEST_F(HotkeyPage, AnEleventhHotkeyIsImpossible) {
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsHotkeyPage);
    Click(sheet, ids::kHotkeysEnabled);
    // Keys run from Ctrl+0 to Ctrl+9, and then i%10 wraps the eleventh add back to Ctrl+0. Only
    // ten rows are kept.
    for (int i = 0; i < 11; ++i) AddHotkey(sheet, kHotkeySuperPaste, Qt::CTRL | Qt::Key(Qt::Key_0 + i % 10));
    EXPECT_EQ(10, List(sheet)->topLevelItemCount());
    Click(sheet, ids::kOk);
  });
  const HotkeyOptions stored = ReadHotkeyOptions();
  EXPECT_TRUE(stored.enabled);
  ASSERT_EQ(10u, stored.hotkeys.size());
  // Entry 9 is the tenth add, Ctrl+9, stored as the character '9' with the control flag.
  EXPECT_EQ((Hotkey{kHotkeySuperPaste, '9', kHotkeyControl}), stored.hotkeys[9]);
}

TEST_F(HotkeyPage, RemovingTheSecondOfThreeLeavesNoGap) {
  // c's key 0x70 is F1 in the table of QtKeysAndVirtualKeysMapBothWays. The flags are written as
  // raw numbers.
  const Hotkey a{kHotkeyActivate, 'A', 3}, b{kHotkeySuperPaste, 'B', 2}, c{kHotkeySuperPaste, 0x70, 4};
  WriteHotkeyOptions({true, {a, b, c}}, {});
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsHotkeyPage);
    ASSERT_EQ(3, List(sheet)->topLevelItemCount());
    // Selecting the second row loads its action into the action combo.
    List(sheet)->setCurrentItem(List(sheet)->topLevelItem(1));
    EXPECT_EQ(1, Control<QComboBox>(sheet, ids::kHotkeysAction)->currentIndex());
    Click(sheet, ids::kHotkeysRemove);
    Click(sheet, ids::kOk);
  });
  EXPECT_EQ((HotkeyOptions{true, {a, c}}), ReadHotkeyOptions());
  // With two hotkeys left, hotkey3 is written as "0" rather than keeping an earlier value.
  EXPECT_EQ("0", Stored("Global Hotkey", "hotkey3"));
}

TEST_F(HotkeyPage, UpdateNeedsAnActionAndAKey) {
  WriteHotkeyOptions({true, {kDefaultHotkey}}, {});
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsHotkeyPage);
    List(sheet)->setCurrentItem(List(sheet)->topLevelItem(0));
    // With the key cleared, Update has no key and leaves the entry as it was.
    Control<QKeySequenceEdit>(sheet, ids::kHotkeysKey)->clear();
    Click(sheet, ids::kHotkeysUpdate);
    // The second Update has both an action and a key, so it replaces the entry.
    Control<QKeySequenceEdit>(sheet, ids::kHotkeysKey)->setKeySequence(QKeySequence(Qt::ALT | Qt::Key_Home));
    Click(sheet, ids::kHotkeysUpdate);
    Click(sheet, ids::kOk);
  });
  // Home is stored as 0x24, per the key table, with the Alt flag. The extended flag is added for
  // Home, as it is for Left further down.
  EXPECT_EQ((std::vector<Hotkey>{{kHotkeyActivate, 0x24, kHotkeyAlt | kHotkeyExtended}}),
            ReadHotkeyOptions().hotkeys);
}

TEST(HotkeyKeys, QtKeysAndVirtualKeysMapBothWays) {
  struct Row {
    int qtKey;
    int virtualKey;
  };
  // Each row must map in both directions, from Qt key to virtual key and back.
  const Row rows[] = {{Qt::Key_A, 0x41},     {Qt::Key_Z, 0x5A},     {Qt::Key_0, 0x30},
                      {Qt::Key_9, 0x39},     {Qt::Key_F1, 0x70},    {Qt::Key_F24, 0x87},
                      {Qt::Key_Space, 0x20}, {Qt::Key_Home, 0x24},  {Qt::Key_Delete, 0x2E},
                      {Qt::Key_Minus, 0xBD}, {Qt::Key_Slash, 0xBF}, {Qt::Key_Apostrophe, 0xDE}};
  for (const Row& row : rows) {
    EXPECT_EQ(row.virtualKey, VirtualKeyOfQtKey(row.qtKey)) << row.qtKey;
    EXPECT_EQ(row.qtKey, QtKeyOfVirtualKey(row.virtualKey)) << row.virtualKey;
  }
  // Codes with no entry give 0, including negative codes and codes above one byte.
  for (const int unknown : {0, 0x07, 0xFF, 0xFFFF, -1}) EXPECT_EQ(0, QtKeyOfVirtualKey(unknown)) << unknown;
  EXPECT_EQ(0, VirtualKeyOfQtKey(Qt::Key_unknown));
  // Modifiers map to hotkey flags, and a navigation key such as Left also adds the extended flag.
  EXPECT_EQ(kHotkeyControl | kHotkeyShift, HotkeyFlagsOf(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(kHotkeyAlt | kHotkeyExtended, HotkeyFlagsOf(Qt::Key_Left, Qt::AltModifier));
  // The extended flag has no Qt modifier, so it is dropped on the way back.
  EXPECT_EQ(Qt::ControlModifier | Qt::AltModifier,
            QtModifiersOfHotkeyFlags(kHotkeyControl | kHotkeyAlt | kHotkeyExtended));
}

TEST_F(HotkeyPage, AnUnknownStoredKeyShowsAsNoKey) {
  // 0xFF has no Qt key (see the unknown codes above), so the row is listed but its key column is
  // empty.
  WriteHotkeyOptions({true, {{kHotkeyActivate, 0xFF, 3}}}, {});
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsHotkeyPage);
    ASSERT_EQ(1, List(sheet)->topLevelItemCount());
    EXPECT_EQ("", List(sheet)->topLevelItem(0)->text(1));
    sheet.reject();
  });
}

// ---- BackUp -----------------------------------------------------------------

TEST_F(OptionsSheet, TheBackUpPageMakesAndStoresTheDefaultFolderEvenOnCancel) {
  Run(
      [&](QDialog& sheet) {
        // The backup-only sheet opens straight on its page, with a single top-level tree item.
        EXPECT_TRUE(Control<QWidget>(sheet, ids::kOptionsBackUpPage)->isVisible());
        EXPECT_EQ(1, Control<QTreeWidget>(sheet, ids::kOptionsTree)->topLevelItemCount());
        // Defaults: backup on, 50 copies, and a maximum of 1000 copies.
        EXPECT_TRUE(Control<QCheckBox>(sheet, ids::kBackUpEnabled)->isChecked());
        EXPECT_EQ(50, Control<QSpinBox>(sheet, ids::kBackUpCopies)->value());
        EXPECT_EQ(1000, Control<QSpinBox>(sheet, ids::kBackUpCopies)->maximum());
        // A long folder shows from its start, whole in the tooltip.
        auto* folder = Control<QLineEdit>(sheet, ids::kBackUpPath);
        // The cursor at position 0 keeps the start of a long path in view.
        EXPECT_EQ(folder->cursorPosition(), 0);
        EXPECT_EQ(folder->toolTip(), folder->text());
        kwtest::RenderIfAsked(sheet, "options-backup");
        sheet.reject();
      },
      true);
  // The default folder sits under Documents and ends in a slash.
  const std::string folder =
      platform::SpecialFolderPath(platform::kFolderDocuments) + "Zorvik Password Manager BackUp/";
  // Opening the page creates the folder and writes the path even though the sheet was cancelled.
  // The backup flag itself stays unwritten.
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(folder, Stored("BackUp", "path"));
  EXPECT_EQ("(missing)", Stored("BackUp", "backup"));
}

TEST_F(OptionsSheet, AMissingBackUpFolderGivesWayToTheDefault) {
  SetSettingsFile(GetIniFilePath());
  WriteSettingString("BackUp", "path", "/no/such/folder/");
  // A stored folder that does not exist is replaced by the default when the page opens, and the
  // default is written even on cancel.
  Run([&](QDialog& sheet) { sheet.reject(); }, true);
  EXPECT_EQ(DefaultBackupFolder(), Stored("BackUp", "path"));
}

TEST_F(OptionsSheet, BrowsingToTheRootKeepsItsOneSlash) {
  Run(
      [&](QDialog& sheet) {
        Click(sheet, ids::kBackUpBrowse);
        // The folder dialog answers "/", and the field stays "/" rather than gaining a second
        // slash.
        EXPECT_EQ("/", Control<QLineEdit>(sheet, ids::kBackUpPath)->text());
        Click(sheet, ids::kOk);
      },
      true, QStringLiteral("/"));
  EXPECT_EQ("/", Stored("BackUp", "path"));
  // A choice without a trailing slash gets one added.
  EXPECT_EQ("/home/", BackupFolderOfChoice("/home"));
}

TEST_F(OptionsSheet, TheFolderButtonsWorkWithBackupOffAndClearingMovesToTheTrash) {
  kwtest::ShellRecorder shell;
  kwtest::MessageBoxRecorder boxes;
  Run(
      [&](QDialog& sheet) {
        // These files are written after the sheet opened and created the default folder; one of
        // them is a hidden file.
        kwtest::WriteFileBytes(DefaultBackupFolder() + "one.bzorvik", "1");
        kwtest::WriteFileBytes(DefaultBackupFolder() + ".hidden", "2");
        // Turning backup off disables the copies box, but Open Folder and Clear keep working.
        Click(sheet, ids::kBackUpEnabled);
        EXPECT_FALSE(Control<QSpinBox>(sheet, ids::kBackUpCopies)->isEnabled());
        Click(sheet, ids::kBackUpOpenFolder);
        // The confirmation box is answered Yes before Clear asks.
        boxes.Answer(platform::IDYES);
        Click(sheet, ids::kBackUpClear);
        sheet.reject();
      },
      true);
  // Open Folder made one shell request for the folder as a file URL, and Clear showed only its
  // confirmation.
  ASSERT_EQ(1u, shell.requests.size());
  EXPECT_EQ(QUrl::fromLocalFile(QString::fromStdString(DefaultBackupFolder())), shell.requests[0].url);
  ASSERT_EQ(1u, boxes.shown.size());
  EXPECT_TRUE(fs::is_directory(DefaultBackupFolder()));
  // The folder remains but is empty, hidden file included, and the backup file is now in the
  // user's trash under HOME.
  EXPECT_TRUE(fs::is_empty(DefaultBackupFolder()));
  const std::string trash = std::string(getenv("HOME")) + "/.local/share/Trash/files/one.bzorvik";
  EXPECT_TRUE(fs::exists(trash)) << trash;
}

TEST_F(OptionsSheet, ClearingAFolderThatIsGoneSaysSo) {
  kwtest::MessageBoxRecorder boxes;
  Run(
      [&](QDialog& sheet) {
        // The folder is deleted after the sheet opened, so Clear meets a folder that is gone.
        fs::remove_all(DefaultBackupFolder());
        boxes.Answer(platform::IDYES);
        Click(sheet, ids::kBackUpClear);
        sheet.reject();
      },
      true);
  // Box 0 is the confirmation answered Yes; box 1 reports that the folder cannot be read.
  ASSERT_EQ(2u, boxes.shown.size());
  EXPECT_EQ("The backup folder \"" + DefaultBackupFolder() + "\" cannot be read.", boxes.shown[1].text);
}

TEST_F(OptionsSheet, TabGoesFromTheTreeThroughThePageToTheButtons) {
  Run([&](QDialog& sheet) {
    Show(sheet, ids::kOptionsBackUpPage);
    QWidget* tree = Control<QWidget>(sheet, ids::kOptionsTree);
    std::vector<QWidget*> order;
    // Walks the focus chain from the tree all the way round back to it, keeping focusable widgets
    // that lie inside the sheet.
    for (QWidget* w = tree->nextInFocusChain(); w != tree; w = w->nextInFocusChain()) {
      if (w->focusPolicy() != Qt::NoFocus && sheet.isAncestorOf(w)) order.push_back(w);
    }
    // Gives a widget's position in the walk, or order.size() if it is not there, which makes
    // comparisons involving a missing widget fail.
    auto at = [&](int id) {
      return std::find(order.begin(), order.end(), Control<QWidget>(sheet, id)) - order.begin();
    };
    EXPECT_LT(at(ids::kBackUpEnabled), at(ids::kBackUpPath));
    EXPECT_LT(at(ids::kBackUpPath), at(ids::kBackUpCopies));
    // The page's controls come before the dialog's OK button.
    EXPECT_LT(at(ids::kBackUpClear), at(ids::kOk));
    EXPECT_LT(at(ids::kOptionsGridLines), at(ids::kOk));
    sheet.reject();
  });
}

TEST(BackUpFolder, AnUnreadableFolderIsReportedAndNothingMoves) {
  // Root ignores folder permissions, so the folder cannot be made unreadable.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  kwtest::TempDir dir;
  kwtest::WriteFileBytes(dir.File("copy.bzorvik"), "1");
  // Mode 0 removes all access to the folder that holds the file.
  chmod(dir.path().c_str(), 0);
  const ClearFolderResult result = MoveFolderContentsToTrash(dir.path() + "/");
  // Access is restored at once, before the checks, so the temporary folder can be removed
  // afterwards.
  chmod(dir.path().c_str(), 0700);
  EXPECT_FALSE(result.readable);
  // Nothing was moved: the file is still in place.
  EXPECT_TRUE(fs::exists(dir.File("copy.bzorvik")));
}

}  // namespace

namespace {

TEST_F(OptionsSheet, TheLogOnDialogsStartupCommandShowsTheStartupPageAlone) {
  kwtest::TempDir dir;
  const std::string path = kwtest::CopyOfImage(dir);
  CLogOnDlg logOn(path);
  int sheets = 0;
  Run(
      [&](QDialog& sheet) {
        ++sheets;
        auto* tree = Control<QTreeWidget>(sheet, ids::kOptionsTree);
        QStringList nodes;
        // The nodes are collected without indentation, so the expected list shows only the item
        // names in order.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) nodes << (*it)->text(0);
        EXPECT_EQ((QStringList{"General Preferences", "Startup"}), nodes);
        EXPECT_TRUE(Control<QWidget>(sheet, ids::kOptionsStartupPage)->isVisible());
        sheet.reject();
      },
      false, {}, [&] { logOn.OnCommand(CLogOnDlg::kCmdStartupOptions); });
  // The command opened exactly one sheet.
  EXPECT_EQ(sheets, 1);
  // Cancel wrote nothing, so loadfile is still missing.
  EXPECT_EQ(Stored("Options", "loadfile"), "(missing)");  // Cancel wrote nothing
}

}  // namespace
