// Databases the window makes: the administrator's master password is asked
// first (twice, its strength shown, with an explicit choice of none), and a
// database without one says so in the window until one is set.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <utility>

#include "host/database_file.h"
#include "host/window/main_window.h"
#include "host/window/master_password_dialog.h"
#include "tests/host/window_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

using host::MainWindow;
using host::MasterPasswordDialog;
using kwtest::ModalAnswers;
using kwtest::Reject;
using kwtest::WindowLib;

// New databases keep their values under a key of their own (not the
// password): the session holds that key.
bool HoldsDatabaseKey(const MainWindow& window) { return window.Session().userKey.rfind("kw3:", 0) == 0; }

// What the user does with the master password question.
struct Answer {
  QString password;  // typed twice
  bool none = false;
  bool cancel = false;
};
Answer Typed(const QString& password) { return {password, false, false}; }
Answer NoPassword() { return {QString(), true, false}; }
Answer Cancel() { return {QString(), false, true}; }

// Answers the password question as told; the question's state is kept for
// the test to look at.
struct NewDatabaseAnswers {
  NewDatabaseAnswers(std::string file, Answer given) : path(std::move(file)), answer(std::move(given)) {}

  std::string path;
  Answer answer;
  bool okWithoutPassword = true;
  bool offeredNone = false;
  QString noneMeaning;
  QString strength;
  int questions = 0;

  std::function<void(QWidget&)> operator()() {
    return [this](QWidget& modal) {
      auto* ask = qobject_cast<MasterPasswordDialog*>(&modal);
      if (ask == nullptr) return Reject(modal);
      ++questions;
      auto* ok = ask->findChild<QPushButton*>("ok");
      okWithoutPassword = ok->isEnabled();
      auto* none = ask->findChild<QCheckBox*>("noPassword");
      offeredNone = none != nullptr;
      if (auto* meaning = ask->findChild<QLabel*>("noPasswordMeaning")) noneMeaning = meaning->text();
      if (answer.cancel) return Reject(modal);
      if (answer.none) {
        none->click();
      } else {
        ask->findChild<QLineEdit*>("password")->setText(answer.password);
        strength = ask->findChild<QProgressBar*>("strength")->text();
        ask->findChild<QLineEdit*>("again")->setText(answer.password);
      }
      kwtest::RenderIfAsked(*ask, answer.none ? "master-password-none" : "master-password");
      ok->click();
    };
  }
};

// Locked, the window asks for the password again (the log-on dialog).
bool UnlockAsks(MainWindow& window) {
  window.Lock();
  ModalAnswers answers(Reject);
  window.Unlock();
  return answers.titles.size() == 1u;
}

TEST(MasterPassword, NewAsksForThePasswordFirstAndOpensTheDatabaseUnderIt) {
  kwtest::TempDir dir;
  MainWindow window(WindowLib());
  window.show();
  NewDatabaseAnswers answers{dir.File("Team.zorvik"), Typed("Tr1cky horse")};
  {
    ModalAnswers modal(answers());
    window.NewDatabaseAt(QString::fromStdString(answers.path));
  }
  EXPECT_EQ(answers.questions, 1);
  EXPECT_FALSE(answers.okWithoutPassword);
  EXPECT_TRUE(answers.offeredNone);
  EXPECT_TRUE(answers.noneMeaning.contains("anyone who can read the file"))
      << answers.noneMeaning.toStdString();
  EXPECT_TRUE(answers.strength.contains("bits")) << answers.strength.toStdString();
  ASSERT_TRUE(window.Session().IsOpen());
  EXPECT_TRUE(HoldsDatabaseKey(window));
  EXPECT_FALSE(window.ShowsNoPasswordBar());
  EXPECT_TRUE(UnlockAsks(window));
}

TEST(MasterPassword, CancellingTheQuestionMakesNoFile) {
  kwtest::TempDir dir;
  MainWindow window(WindowLib());
  window.show();
  NewDatabaseAnswers answers{dir.File("Team.zorvik"), Cancel()};
  {
    ModalAnswers modal(answers());
    window.NewDatabaseAt(QString::fromStdString(answers.path));
  }
  EXPECT_EQ(answers.questions, 1);
  EXPECT_FALSE(std::filesystem::exists(answers.path));
  EXPECT_FALSE(window.Session().IsOpen());
}

// The explicit choice of none: the window then shows a bar whose button
// sets a password.
TEST(MasterPassword, WithoutOneTheWindowShowsABarThatSetsOne) {
  kwtest::TempDir dir;
  MainWindow window(WindowLib());
  window.resize(900, 500);
  window.show();
  NewDatabaseAnswers answers{dir.File("Home.zorvik"), NoPassword()};
  {
    ModalAnswers modal(answers());
    window.NewDatabaseAt(QString::fromStdString(answers.path));
  }
  ASSERT_TRUE(window.Session().IsOpen());
  EXPECT_TRUE(HoldsDatabaseKey(window));
  EXPECT_TRUE(window.ShowsNoPasswordBar());
  kwtest::RenderIfAsked(window, "no-password-bar");

  NewDatabaseAnswers later{"", Typed("Later pw 42")};
  {
    ModalAnswers modal(later());
    window.findChild<QPushButton*>("setMasterPassword")->click();
  }
  EXPECT_EQ(later.questions, 1);
  EXPECT_FALSE(later.offeredNone);
  EXPECT_FALSE(window.ShowsNoPasswordBar());
  EXPECT_TRUE(HoldsDatabaseKey(window));
  EXPECT_TRUE(UnlockAsks(window));
}

// The default database at first start: made from the image, then the
// question; cancelled, the file goes again.
TEST(MasterPassword, TheDefaultDatabaseAtFirstStartIsProtectedOrTakenAway) {
  kwtest::TempDir dir;
  MainWindow window(WindowLib());
  window.show();
  const std::string path = host::WriteNewDatabase(WindowLib(), dir.File("Passwords.zorvik"), false);
  NewDatabaseAnswers cancelled{"", Cancel()};
  {
    ModalAnswers modal(cancelled());
    EXPECT_FALSE(window.OpenFreshDatabase(QString::fromStdString(path)));
  }
  EXPECT_FALSE(std::filesystem::exists(path));

  host::WriteNewDatabase(WindowLib(), path, false);
  NewDatabaseAnswers given{"", Typed("First start pw")};
  {
    ModalAnswers modal(given());
    EXPECT_TRUE(window.OpenFreshDatabase(QString::fromStdString(path)));
  }
  EXPECT_TRUE(HoldsDatabaseKey(window));
  EXPECT_TRUE(UnlockAsks(window));
}

TEST(MasterPassword, StrengthGrowsWithLengthAndKindsOfCharacters) {
  const struct {
    const char* password;
    int bits;
    const char* word;
  } rows[] = {
      {"", 0, "Weak"},          {"aaaaaaaaaaaa", 5, "Weak"},  // a repeated character adds nothing
      {"abcdefgh", 38, "Weak"}, {"Ab1!Ab1!", 53, "Fair"},    {"Tr1cky horse staple", 125, "Very strong"},
  };
  for (const auto& row : rows) {
    const int bits = host::PasswordStrengthBits(QString::fromUtf8(row.password));
    EXPECT_EQ(bits, row.bits) << row.password;
    EXPECT_EQ(host::PasswordStrengthWord(bits), row.word) << row.password;
  }
}

}  // namespace
