// The password generator dialog: what it shows from the settings, Generate
// and its rule, the strength, the list of passwords, copy, free-standing
// mode, the settings written however it closes, and its export.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/secret_clipboard.h"
#include "core/frame/session.h"
#include "core/frame/settings.h"
#include "core/options/help.h"
#include "core/resources/ids.h"
#include "core/tools/password_generator.h"
#include "core/tools/password_generator_dlg.h"
#include "keyward/keyward.h"
#include "platform/gui/modal.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

namespace ids = keyward::ids;

using keyward::CPasswordGeneratorDlg;

// Drives the password generator dialog through Qt widgets found by control id. Run installs a
// modal hook so that RunPasswordGeneratorDialog shows the dialog and lets the test lambda act as
// the user. The lambda's return value becomes the dialog's result, and afterwards settings and
// password hold what the dialog wrote. The fixture owns a temporary settings file, a password
// preset to untouched and a recorder of message boxes. TearDown removes the modal and help hooks
// so one test's hook cannot reach the next. The last tests call RunPasswordGenerator and
// KwGeneratePasswords directly against a settings file.
QCheckBox* Check(QDialog& d, int id) { return kwtest::Control<QCheckBox>(d, id); }
QLineEdit* LengthBox(QDialog& d) { return kwtest::Control<QLineEdit>(d, ids::kGeneratorLength); }
QAbstractSpinBox* LengthSpin(QDialog& d) {
  return kwtest::Control<QAbstractSpinBox>(d, ids::kGeneratorLengthSpin);
}
QString Strength(QDialog& d) { return kwtest::Control<QLabel>(d, ids::kGeneratorStrength)->text(); }
QComboBox* PasswordBox(QDialog& d) { return kwtest::Control<QComboBox>(d, ids::kGeneratorPassword); }
QPushButton* Button(QDialog& d, int id) { return kwtest::Control<QPushButton>(d, id); }

// Clicks Generate, which in these tests adds a new password to the list and shows it.
void Generate(QDialog& d) { Button(d, ids::kGeneratorGenerate)->click(); }

// The controls Tab visits, from the first check box round to it again.
QStringList TabOrder(QDialog& d) {
  QStringList order;
  // Starts at the upper case check box and follows nextInFocusChain until it comes back, so each
  // widget in the chain is visited once.
  QWidget* first = Check(d, ids::kGeneratorUpperCase);
  QWidget* w = first;
  do {
    // A box that hands its focus to its edit is named by the box.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&d) && w->focusProxy() == nullptr)
      order << (w->objectName().isEmpty() ? w->parentWidget()->objectName() : w->objectName());
    w = w->nextInFocusChain();
  } while (w != first);
  return order;
}

class PasswordGeneratorDialog : public testing::Test {
 protected:
  // The hooks are process-wide, so both are cleared after every test.
  void TearDown() override {
    platform::SetRunModalHook(nullptr);
    keyward::SetHelpHook(nullptr);
  }

  // Runs the dialog; drive() plays the user and returns the dialog's result.
  int Run(const std::function<int(CPasswordGeneratorDlg&)>& drive, bool freeStanding = false) {
    // The hook captures drive by reference, which is sound because it runs only inside the
    // RunPasswordGeneratorDialog call below.
    platform::SetRunModalHook([&](QDialog& d) {
      d.show();
      QApplication::processEvents();
      // Processing events after show lays the dialog out before drive inspects it.
      return drive(static_cast<CPasswordGeneratorDlg&>(d));
    });
    // The dialog reads and writes the settings file and puts its result text into password. These
    // tests expect 1 back after Accepted and 2 after Rejected.
    return keyward::RunPasswordGeneratorDialog(settings, freeStanding, password);
  }

  void Render(QDialog& d, const QString& name) {
    d.show();
    QApplication::processEvents();
    // Saves a picture of the dialog under name when the test run asks for one.
    kwtest::RenderIfAsked(d, name);
  }

  kwtest::TempDir dir;
  std::string settings = dir.File("Keyward.ini");
  // Preset, so a test can tell whether the dialog wrote a result.
  std::string password = "untouched";
  kwtest::MessageBoxRecorder boxes;
};

TEST_F(PasswordGeneratorDialog, DefaultsGenerateTenLettersAndDigitsAndOkHandsThemBack) {
  QString generated;
  EXPECT_EQ(Run([&](CPasswordGeneratorDlg& d) {
              EXPECT_EQ(d.windowTitle(), "Password Generator");
              EXPECT_TRUE(Check(d, ids::kGeneratorUpperCase)->isChecked());
              EXPECT_TRUE(Check(d, ids::kGeneratorLowerCase)->isChecked());
              EXPECT_TRUE(Check(d, ids::kGeneratorNumbers)->isChecked());
              EXPECT_FALSE(Check(d, ids::kGeneratorSpecial)->isChecked());
              EXPECT_EQ(LengthBox(d)->text(), "10");
              // Ten characters from 62 (26 + 26 + 10) give 10 * log2(62) = 59.5, shown truncated
              // as 59 bit.
              EXPECT_EQ(Strength(d), "59 bit");
              EXPECT_TRUE(Button(d, ids::kOk)->isVisible());
              EXPECT_EQ(TabOrder(d).join(' ').toStdString(),
                        "1067 1075 1080 1084 1093 1087 1090 1 2 1048 2000");
              Generate(d);
              generated = PasswordBox(d)->currentText();
              Render(d, QStringLiteral("password_generator"));
              // A 24-character password shows whole in the box.
              QLineEdit* line = PasswordBox(d)->lineEdit();
              EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('W'))));
              return static_cast<int>(QDialog::Accepted);
            }),
            1);
  EXPECT_EQ(generated.size(), 10);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{10}$")).match(generated).hasMatch())
      << password;
  // OK hands back the generated text.
  EXPECT_EQ(password, generated.toStdString());
}

TEST_F(PasswordGeneratorDialog, LengthZeroDisablesGenerateAndDoubleZeroMakesNothing) {
  Run([&](CPasswordGeneratorDlg& d) {
    QPushButton* generate = Button(d, ids::kGeneratorGenerate);
    // A length of 0 disables Generate. The text 00 enables it again, and generating then gives an
    // empty password that is not added to the list.
    LengthBox(d)->setText("0");
    EXPECT_FALSE(generate->isEnabled());
    EXPECT_EQ(Strength(d), "0 bit");
    LengthBox(d)->setText("00");
    EXPECT_TRUE(generate->isEnabled());
    Generate(d);
    EXPECT_EQ(PasswordBox(d)->currentText(), "");
    EXPECT_EQ(PasswordBox(d)->count(), 0);
    LengthBox(d)->setText("");
    EXPECT_TRUE(generate->isEnabled());
    LengthBox(d)->setText("3");
    // Unchecking the three default sets leaves no characters to choose from, which disables
    // Generate just as length 0 does.
    for (int id : {ids::kGeneratorUpperCase, ids::kGeneratorLowerCase, ids::kGeneratorNumbers})
      Check(d, id)->click();
    EXPECT_FALSE(generate->isEnabled());
    EXPECT_EQ(Strength(d), "0 bit");
    Check(d, ids::kGeneratorSpecial)->click();
    EXPECT_TRUE(generate->isEnabled());
    EXPECT_EQ(Strength(d), "10 bit");  // 3 * log2(11) = 10.4
    Generate(d);
    // The special set is the 11 characters in this pattern, which is where log2(11) above comes
    // from.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[!#$%&()+=?@]{3}$"))
                    .match(PasswordBox(d)->currentText())
                    .hasMatch());
    return static_cast<int>(QDialog::Rejected);
  });
}

TEST_F(PasswordGeneratorDialog, LengthBoxTakesDigitsUpToTheLongestAndItsArrowsStep) {
  Run([&](CPasswordGeneratorDlg& d) {
    LengthBox(d)->clear();
    // Typed key by key: x is refused, and the last 1 would make 10001, over the 10000 limit, so it
    // is refused too.
    QTest::keyClicks(LengthBox(d), "1x0001");
    EXPECT_EQ(LengthBox(d)->text(), "1000");  // "x" and a fifth "1" (10001) refused
    LengthBox(d)->setText("9999");
    // Stepping up 5 from 9999 stops at 10000.
    LengthSpin(d)->stepBy(5);
    EXPECT_EQ(LengthBox(d)->text(), "10000");
    LengthBox(d)->setText("00");
    // A step down from 00 gives 0, and 12 steps up from there give 12.
    LengthSpin(d)->stepBy(-1);
    EXPECT_EQ(LengthBox(d)->text(), "0");
    LengthSpin(d)->stepBy(12);
    EXPECT_EQ(LengthBox(d)->text(), "12");
    EXPECT_EQ(Strength(d), "71 bit");  // 12 * log2(62) = 71.45
    return static_cast<int>(QDialog::Rejected);
  });
}

TEST_F(PasswordGeneratorDialog, CancelHandsBackTheShownTextAndStillSavesTheSettings) {
  QString shown;
  EXPECT_EQ(Run([&](CPasswordGeneratorDlg& d) {
              Check(d, ids::kGeneratorUpperCase)->click();
              Check(d, ids::kGeneratorSpecial)->click();
              LengthBox(d)->setText("12");
              Generate(d);
              shown = PasswordBox(d)->currentText();
              return static_cast<int>(QDialog::Rejected);
            }),
            2);
  EXPECT_EQ(password, shown.toStdString());
  const std::string ini = kwtest::ReadFileBytes(settings);
  EXPECT_NE(ini.find("[PwdGen]"), std::string::npos) << ini;
  const keyward::GeneratorSettings saved = keyward::LoadGeneratorSettings(settings);
  EXPECT_EQ(saved.length, "12");
  EXPECT_FALSE(saved.upperCase);
  EXPECT_TRUE(saved.lowerCase);
  EXPECT_TRUE(saved.numbers);
  EXPECT_TRUE(saved.special);
  // And the next dialog opens with them.
  Run([&](CPasswordGeneratorDlg& d) {
    EXPECT_FALSE(Check(d, ids::kGeneratorUpperCase)->isChecked());
    EXPECT_TRUE(Check(d, ids::kGeneratorSpecial)->isChecked());
    EXPECT_EQ(LengthBox(d)->text(), "12");
    EXPECT_EQ(Strength(d), "66 bit");  // 12 * log2(26 + 10 + 11) = 66.65
    return static_cast<int>(QDialog::Rejected);
  });
}

TEST_F(PasswordGeneratorDialog, TheListKeepsEveryPasswordAndAChosenOneIsTheResult) {
  std::vector<QString> generated;
  Run([&](CPasswordGeneratorDlg& d) {
    for (int i = 0; i < 3; ++i) {
      Generate(d);
      generated.push_back(PasswordBox(d)->currentText());
    }
    EXPECT_EQ(PasswordBox(d)->count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PasswordBox(d)->itemText(i), generated[static_cast<size_t>(i)]);
    // Choosing the first entry and sending activated makes it the shown text; OK then returns it
    // as the password.
    PasswordBox(d)->setCurrentIndex(0);
    emit PasswordBox(d)->activated(0);
    Button(d, ids::kOk)->click();
    return d.result();
  });
  EXPECT_EQ(password, generated[0].toStdString());
  EXPECT_NE(generated[0], generated[1]);
}

TEST_F(PasswordGeneratorDialog, TypedTextIsThePassword) {
  Run([&](CPasswordGeneratorDlg& d) {
    Generate(d);
    // Text typed over a generated password replaces it as the result.
    PasswordBox(d)->lineEdit()->setText("my own choice");
    return static_cast<int>(QDialog::Accepted);
  });
  EXPECT_EQ(password, "my own choice");
}

TEST_F(PasswordGeneratorDialog, TwoDialogsOpenAtOnceGenerateDifferentPasswords) {
  // Two dialogs built directly on one settings file, without Run. In five rounds their passwords
  // must differ each time.
  CPasswordGeneratorDlg first(settings, false);
  CPasswordGeneratorDlg second(settings, false);
  for (int i = 0; i < 5; ++i) {
    Generate(first);
    Generate(second);
    EXPECT_NE(PasswordBox(first)->currentText(), PasswordBox(second)->currentText());
  }
}

TEST_F(PasswordGeneratorDialog, CopyPutsThePasswordOnTheClipboard) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText("before");
  Run([&](CPasswordGeneratorDlg& d) {
    Button(d, ids::kGeneratorCopy)->click();  // nothing to copy yet
    EXPECT_EQ(clipboard->text(), "before");
    Generate(d);
    Button(d, ids::kGeneratorCopy)->click();
    EXPECT_EQ(clipboard->text(), PasswordBox(d)->currentText());
    // Copy also selects the whole password in the edit.
    EXPECT_EQ(PasswordBox(d)->lineEdit()->selectedText(), PasswordBox(d)->currentText());
    return static_cast<int>(QDialog::Rejected);
  });
  // Cleared so the password does not stay on the clipboard after the test.
  clipboard->clear();
}

// The copy goes through the clipboard guard: marked secret for clipboard
// histories, and gone after the options' delay.
TEST_F(PasswordGeneratorDialog, ACopiedPasswordIsMarkedSecretAndClearedAfterTheDelay) {
  // Writes a 1 s clear delay into the file GetIniFilePath gives, so the wait below is short.
  keyward::SetSettingsFile(keyward::GetIniFilePath());
  keyward::WriteSettingInt("Options", "clearcbseconds", 1);
  QClipboard* clipboard = QGuiApplication::clipboard();
  QString copied;
  Run([&](CPasswordGeneratorDlg& d) {
    Generate(d);
    Button(d, ids::kGeneratorCopy)->click();
    copied = PasswordBox(d)->currentText();
    return static_cast<int>(QDialog::Rejected);
  });
  ASSERT_FALSE(copied.isEmpty());
  EXPECT_EQ(clipboard->text(), copied);
  EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), "secret");
  EXPECT_TRUE(keyward::CopiedSecretClearPending());
  // Waits up to 10 s for the clipboard to empty; with a 1 s delay it should clear well before
  // that.
  EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text().isEmpty(); }, 10000));
  // Writes 30 back so later tests do not run with a 1 s delay.
  keyward::WriteSettingInt("Options", "clearcbseconds", 30);
}

TEST_F(PasswordGeneratorDialog, FreeStandingHasNoOkAndEnterGenerates) {
  EXPECT_EQ(Run(
                [&](CPasswordGeneratorDlg& d) {
                  EXPECT_FALSE(Button(d, ids::kOk)->isVisible());
                  // Enter on the dialog and Enter in the password edit each generate instead of
                  // closing, giving two entries.
                  QTest::keyClick(&d, Qt::Key_Return);
                  QTest::keyClick(PasswordBox(d)->lineEdit(), Qt::Key_Return);
                  EXPECT_EQ(PasswordBox(d)->count(), 2);
                  EXPECT_TRUE(d.isVisible());
                  Render(d, QStringLiteral("password_generator_free_standing"));
                  d.accept();  // the OK command generates too
                  EXPECT_EQ(PasswordBox(d)->count(), 3);
                  // Cancel closes the dialog; Run then returns 2 and password holds the last
                  // 10-character password generated.
                  Button(d, ids::kCancel)->click();
                  return d.result();
                },
                true),
            2);
  EXPECT_EQ(password.size(), 10u);
}

TEST_F(PasswordGeneratorDialog, HelpOpensItsContext) {
  std::vector<int> contexts;
  // Records each help context instead of opening help; the button and F1 must both give the same
  // context.
  keyward::SetHelpHook([&](int context) { contexts.push_back(context); });
  Run([&](CPasswordGeneratorDlg& d) {
    Button(d, ids::kGeneratorHelp)->click();
    QTest::keyClick(&d, Qt::Key_F1);
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(contexts, std::vector<int>({1310, 1310}));
}

TEST_F(PasswordGeneratorDialog, ExportRunsTheDialogOnTheGivenSettingsFile) {
  // Stored settings that allow only digits, with length 4.
  keyward::SaveGeneratorSettings(settings, {"4", false, false, true, false});
  // The hook is set directly here because RunPasswordGenerator, not Run, opens the dialog.
  platform::SetRunModalHook([](QDialog& d) {
    EXPECT_EQ(LengthBox(d)->text(), "4");
    Generate(d);
    return static_cast<int>(QDialog::Accepted);
  });
  KwString text{"old"};
  int result = 0;
  // The exported call writes the password into text and the dialog's result into result.
  RunPasswordGenerator(settings.c_str(), &text, &result, 0);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(QString::fromStdString(text.text)).hasMatch())
      << text.text;
  // The export also makes the given file the current session's settings path.
  EXPECT_EQ(keyward::CurrentSession().settingsPath, settings);
  EXPECT_TRUE(boxes.shown.empty());

  // A failure inside is reported, and reads as Cancel.
  keyward::SetExportFaultForTesting([](const char*) { throw std::runtime_error("broken"); });
  RunPasswordGenerator(settings.c_str(), &text, &result, 0);
  keyward::SetExportFaultForTesting(nullptr);
  EXPECT_EQ(result, 2);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("broken in function RunPasswordGenerator"), std::string::npos)
      << boxes.shown[0].text;
}

TEST_F(PasswordGeneratorDialog, PrintedPasswordsFollowTheStoredSettings) {
  // Stored settings that give six upper case letters per password.
  keyward::SaveGeneratorSettings(settings, {"6", false, true, false, false});
  KwString lines;
  EXPECT_EQ(KwGeneratePasswords(settings.c_str(), 3, &lines), 3);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^([A-Z]{6}\n){3}$"))
                  .match(QString::fromStdString(lines.text))
                  .hasMatch())
      << lines.text;
  keyward::SaveGeneratorSettings(settings, {"0", false, true, false, false});
  // Length 0 generates nothing: it returns 0 and shows no box.
  EXPECT_EQ(KwGeneratePasswords(settings.c_str(), 3, &lines), 0);
  EXPECT_TRUE(boxes.shown.empty());
  // Asking for 1001 passwords at once is refused with -1 and one message box.
  EXPECT_EQ(KwGeneratePasswords(settings.c_str(), 1001, &lines), -1);
  EXPECT_EQ(boxes.shown.size(), 1u);
}

}  // namespace
