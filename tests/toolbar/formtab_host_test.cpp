// formtab's logic driven in-process as the extension drives it: requests in,
// replies out, the core library loaded from the build folder, its dialogs
// answered from an answer file as the test build of formtab answers them.
#include "toolbar/formtab_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "host/session_publisher.h"
#include "platform/gui/application.h"
#include "platform/msgbox.h"
#include "tests/support/temp_dir.h"
#include "toolbar/session.h"
#include "toolbar/snapshot.h"
#include "toolbar/test_answers.h"

namespace {

using namespace keyward::formtab;

// The address web forms are saved under and most pages are filled at: https on the default port,
// so the port test's explicit :443 row counts as the same site and fills without a question.
constexpr char kLoginAddress[] = "https://www.example.com/login";

// A login page outside any form: user, password, a field the page hides,
// and the page's own button.
constexpr char kLoginPage[] = R"(<html><body>
<input type="text" name="user" value="alice">
<input type="password" name="pass" value="s3cret">
<input type="text" name="trap" value="leak">
<button type="submit" name="go">Go</button>
</body></html>)";

// Builds one element entry in the shape ReadSnapshot reads, always with an empty value and
// unchecked; the Snapshot tests that never look at references leave ref at its default of -1.
QJsonObject Element(const char* kind, const char* type, const char* name, bool visible = true,
                    bool submitButton = false, int ref = -1) {
  return QJsonObject{{"kind", kind}, {"type", type},      {"name", name},
                     {"value", ""},  {"checked", false},  {"submitButton", submitButton},
                     {"ref", ref},   {"visible", visible}};
}

// The same page as the extension reads it, empty, with the trap hidden; the
// content script's references are 11 to 14.
QJsonObject BlankLoginSnapshot() {
  // The four elements form the formless group, in order 0 to 3, so the expected changes name
  // references 11, 12 and 14; the trap entry is the only one not visible, and the first test
  // checks that no change names reference 13.
  return QJsonObject{{"forms", QJsonArray()},
                     {"formless", QJsonArray{Element("input", "text", "user", true, false, 11),
                                             Element("input", "password", "pass", true, false, 12),
                                             Element("input", "text", "trap", false, false, 13),
                                             Element("other", "submit", "go", true, true, 14)}}};
}

// The login page's fields in a form of the page (reference 20, its fields
// 21 to 23) that sends them to action.
QJsonObject LoginFormSnapshot(const std::string& action) {
  // Unlike BlankLoginSnapshot there is no trap field, so a login here yields exactly two value
  // changes and one submit of form reference 20 through button reference 23.
  return QJsonObject{
      {"forms",
       QJsonArray{QJsonObject{{"ref", 20},
                              {"action", QString::fromStdString(action)},
                              {"elements", QJsonArray{Element("input", "text", "user", true, false, 21),
                                                      Element("input", "password", "pass", true, false, 22),
                                                      Element("other", "submit", "go", true, true, 23)}}}}},
      {"formless", QJsonArray()}};
}

// Anything that is not an array goes through toObject, so an absent "changes" serializes as "{}".
// A QJsonObject keeps its keys sorted, which is why the expected strings read "button" before "op"
// and "checked" before "op".
std::string Json(const QJsonValue& value) {
  return QJsonDocument(value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject()))
      .toJson(QJsonDocument::Compact)
      .toStdString();
}

// Names of this test process alone, so a formtab running beside the tests
// is never touched.
std::string Tag() {
  // Process id plus a per-process counter keeps names distinct both between test processes and
  // between fixtures in one process: pid 4321 gives "4321_1", then "4321_2" for the next Tag call.
  static int counter = 0;
  return std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// Each test gets a fresh temporary folder, its own copy of the database, an empty answer file, and
// a started session with a host built over it.
class FormtabHostTest : public testing::Test {
 protected:
  // The initializers rely on declaration order: dir_ is built before answersFile_ asks it for a
  // path, and answersFile_ before answers_ reads it. core_ is declared before session_ and host_,
  // so it is destroyed after both.
  FormtabHostTest()
      : tag_(Tag()),
        blocks_{"KwFtPath" + tag_, "KwFtUserId" + tag_, "KwFtUserKey" + tag_},
        hostBlocks_{"KwFtHostPath" + tag_, "KwFtHostUserId" + tag_, "KwFtHostUserKey" + tag_},
        answersFile_(dir_.File("answers.jsonl")),
        answers_(QString::fromStdString(answersFile_)) {
    // The answer file starts empty, so no dialog is answered by a line until a test calls Answer.
    kwtest::WriteFileBytes(answersFile_, "");
    database_ = dir_.File("test.zorvik");
    // Each test saves into its own copy of the image file, so web forms saved by one test are
    // never seen by another.
    std::filesystem::copy_file(KW_IMAGE_FILE, database_);
    SessionPrompts prompts;
    // An Open with chosenDatabase_ left unset counts as cancelled, as the Open test checks;
    // setting it beforehand makes Open switch to that file. newDatabase_ plays the same part for
    // New.
    prompts.chooseDatabase = [this](const std::string&) { return chosenDatabase_; };
    prompts.chooseNewDatabase = [this](const std::string&, const std::string&) { return newDatabase_; };
    // Messages are collected instead of shown, so tests can check for none, or for exactly which
    // one appeared.
    prompts.message = [this](const std::string& text, const std::string&) { messages_.push_back(text); };
    // blocks_ are the blocks ReadSharedSession reads back as the browser's session; hostBlocks_
    // are where a SessionPublisher puts the desktop program's log-on for the session to take over.
    session_ = std::make_unique<ToolbarSession>(core_, prompts, "KwFtShared" + tag_, blocks_, hostBlocks_);
    session_->Start();
    session_->setDatabasePath(database_);
    // The host shares this session and core library, so a test can drive it through requests and
    // still inspect or change the session directly.
    host_ = std::make_unique<FormtabHost>(*session_, core_);
  }

  // Looks up an export of the loaded core library by name; a missing export is recorded as a
  // non-fatal test failure that names it.
  template <typename F>
  F Export(const char* name) {
    auto f = core_.Find<F>(name);
    if (f == nullptr) ADD_FAILURE() << "missing export " << name;
    return f;
  }

  // Replaces the whole answer file. Each line answers one dialog in turn, so the log-on test
  // writes two lines for two dialogs.
  void Answer(const std::string& lines) { kwtest::WriteFileBytes(answersFile_, lines); }

  // Stamps each request with the next seq, so every helper also checks that the reply has type
  // "reply" and echoes that same seq.
  QJsonObject Request(QJsonObject request) {
    request.insert("seq", ++seq_);
    const QJsonObject reply = host_->Handle(request);
    EXPECT_EQ(reply.value("type").toString(), "reply");
    EXPECT_EQ(reply.value("seq").toInt(), seq_);
    return reply;
  }
  // "form" is sent only when given. Most callers pass a saved web form's object id there; the
  // default-action commands pass 12345.
  QJsonObject Command(int id, int tab, const std::string& url, const QJsonValue& page = QJsonValue::Null,
                      int form = -1) {
    QJsonObject request{{"type", "command"},  {"id", id},
                        {"tab", tab},         {"url", QString::fromStdString(url)},
                        {"title", "Sign in"}, {"page", page}};
    if (form != -1) request.insert("form", form);
    return Request(request);
  }
  // A "completed" message is where a fill waiting for a tab is applied or dropped, so its reply
  // carries "changes" only when something was filled.
  QJsonObject Completed(int tab, const std::string& url, const QJsonValue& page) {
    return Request(QJsonObject{{"type", "completed"},
                               {"tab", tab},
                               {"url", QString::fromStdString(url)},
                               {"title", "x"},
                               {"page", page}});
  }

  // Saves the login page as a web form of name at address; its object id.
  int SaveLoginWebForm(const std::string& name, const std::string& address = kLoginAddress) {
    // Saving needs the log-on's user id and key, so the session must be logged on first. Each call
    // writes the page to a new file, so saving a second web form never overwrites the first one's
    // page.
    EXPECT_TRUE(session_->EnsureLogOn());
    const ToolbarSession::LogOn logOn = session_->CurrentLogOn();
    const std::string html = dir_.File("login" + Tag() + ".html");
    kwtest::WriteFileBytes(html, kLoginPage);
    return Export<KwSaveWebFormPageFn>("KwSaveWebFormPage")(database_.c_str(), logOn.userKey.c_str(),
                                                            logOn.userId, html.c_str(), name.c_str(),
                                                            address.c_str(), 1);
  }

  // Gives the administrator a password, so that a log-on needs the dialog.
  void SetAdministratorPassword() {
    // Sets user 1's password to "secret", the value the log-on answers type into the dialog; the
    // export is expected to return 1.
    ASSERT_EQ(Export<KwChangePasswordFn>("KwChangePassword")(database_.c_str(), 1, "", "secret"), 1);
  }

  kwtest::TempDir dir_;
  std::string tag_;
  // blocks_ are the browser's, hostBlocks_ the desktop program's; both use tag_ so they belong to
  // this fixture alone.
  host::SessionBlockNames blocks_, hostBlocks_;
  std::string answersFile_;
  // Reads the log of dialogs answered from answersFile_, which tests compare to see which dialogs
  // came up.
  TestAnswers answers_;
  std::string database_;
  std::string chosenDatabase_, newDatabase_;
  std::vector<std::string> messages_;
  CoreLibrary core_;
  std::unique_ptr<ToolbarSession> session_;
  std::unique_ptr<FormtabHost> host_;
  // The last seq sent, which Request requires each reply to echo.
  int seq_ = 0;
};

// With no form on the page, the formless group is filled in element order and its button pressed;
// the hidden trap field gets no change, and no message is shown.
TEST_F(FormtabHostTest, AFillFromTheSnapshotComesBackAsTheOrderedChangesLeavingHiddenFieldsAlone) {
  const int id = SaveLoginWebForm("Example");
  ASSERT_GT(id, 0);
  const QJsonObject reply = Command(kCmdLoginCurrentForm, 1, kLoginAddress, BlankLoginSnapshot(), id);
  EXPECT_EQ(Json(reply.value("changes")), R"([{"op":"value","ref":11,"value":"alice"},)"
                                          R"({"op":"value","ref":12,"value":"s3cret"},)"
                                          R"({"op":"press","ref":14}])");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FormtabHostTest, TheFillButtonFollowsThePagesWebFormsInNameOrderRegardlessOfCase) {
  // Before anything is saved for the address, the fill button is hidden.
  const QJsonObject none = Request(QJsonObject{{"type", "state"}, {"tab", 1}, {"url", kLoginAddress}});
  EXPECT_EQ(none.value("state").toObject().value("fill").toObject().value("mode").toString(), "hidden");
  SaveLoginWebForm("beta");
  // A "navigated" reply also carries the tab's state: one web form makes the button a single entry
  // named after it.
  const QJsonObject one = Request(QJsonObject{{"type", "navigated"}, {"tab", 1}, {"url", kLoginAddress}});
  const QJsonObject single = one.value("state").toObject().value("fill").toObject();
  EXPECT_EQ(single.value("mode").toString(), "single");
  EXPECT_EQ(single.value("text").toString(), "beta");
  SaveLoginWebForm("Alpha");
  // With two web forms the button becomes a menu: "Alpha" is listed first although it was saved
  // after "beta", and the menu's ids start at kCmdFillMenuFirst.
  const QJsonObject state =
      Request(QJsonObject{{"type", "state"}, {"tab", 1}, {"url", kLoginAddress}}).value("state").toObject();
  const QJsonObject menu = state.value("fill").toObject();
  EXPECT_EQ(menu.value("mode").toString(), "menu");
  const QJsonArray items = menu.value("items").toArray();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].toObject().value("text").toString(), "Alpha");
  EXPECT_EQ(items[0].toObject().value("id").toInt(), kCmdFillMenuFirst);
  EXPECT_EQ(items[1].toObject().value("text").toString(), "beta");
  // Object ids grow with the order of saving, which is how the test tells that each item carries
  // its own web form's id.
  EXPECT_GT(items[0].toObject().value("object").toInt(), items[1].toObject().value("object").toInt())
      << "each item names its web form (Alpha was saved last)";
  // The badge counts the web forms saved for the tab's address.
  EXPECT_EQ(state.value("badge").toInt(), 2);
  // Another site has none.
  const QJsonObject other =
      Request(QJsonObject{{"type", "state"}, {"tab", 2}, {"url", "https://other.test/"}});
  // A host with no saved web form shows a badge of 0.
  EXPECT_EQ(other.value("state").toObject().value("badge").toInt(), 0);
}

// The fill that Go & Login leaves waiting is bound to the tab and to the saved site. A completion
// on another host drops it, so even the right page completing afterwards gets nothing.
TEST_F(FormtabHostTest, APendingFillIsDroppedWhenThePageCompletesOnAnotherHost) {
  const int id = SaveLoginWebForm("Example");
  // Go & Login: the tab is sent to the web form's address...
  const QJsonObject go = Command(kCmdGoAndLogin, 3, "https://www.example.com/start", QJsonValue::Null, id);
  EXPECT_EQ(go.value("navigate").toString(), kLoginAddress);
  // ...but a redirect lands elsewhere: nothing is filled, and nothing stays pending.
  EXPECT_FALSE(Completed(3, "https://attacker.example.net/login", BlankLoginSnapshot()).contains("changes"));
  EXPECT_FALSE(Completed(3, kLoginAddress, BlankLoginSnapshot()).contains("changes"));

  // On its own site the page is filled and its button pressed, once.
  Command(kCmdGoAndLogin, 3, "https://www.example.com/start", QJsonValue::Null, id);
  const QJsonArray changes = Completed(3, kLoginAddress, BlankLoginSnapshot()).value("changes").toArray();
  ASSERT_EQ(changes.size(), 3);
  EXPECT_EQ(changes[2].toObject().value("op").toString(), "press");
  // The waiting fill is used up by that one completion; a reload of the same page gets nothing.
  EXPECT_FALSE(Completed(3, kLoginAddress, BlankLoginSnapshot()).contains("changes"));
}

// A closed tab's waiting fill goes with it: a new tab that the browser gives
// the same id gets nothing.
TEST_F(FormtabHostTest, AClosedTabsPendingFillIsForgotten) {
  // After "closed" for tab 4, a completion on tab 4, even on the saved address, finds nothing
  // waiting.
  const int id = SaveLoginWebForm("Example");
  Command(kCmdGoAndLogin, 4, "https://www.example.com/start", QJsonValue::Null, id);
  const QJsonObject closed = Request(QJsonObject{{"type", "closed"}, {"tab", 4}});
  EXPECT_FALSE(closed.contains("error"));
  EXPECT_FALSE(Completed(4, kLoginAddress, BlankLoginSnapshot()).contains("changes"));
}

TEST_F(FormtabHostTest, ANewWindowsFillWaitsForTheTabOpenedForItAloneAndOnlyOnItsOwnSite) {
  const int id = SaveLoginWebForm("Example");
  // A new-window command answers with the address to open and a window token; the fill then waits
  // for the tab reported "opened" with that token.
  const QJsonObject open = Command(kCmdLoginInNewWindow, 4, "https://www.example.com/", QJsonValue::Null, id);
  EXPECT_EQ(open.value("openWindow").toString(), kLoginAddress);
  ASSERT_TRUE(open.contains("window"));
  // Another tab of the same site completes first: it takes nothing.
  EXPECT_FALSE(Completed(7, kLoginAddress, BlankLoginSnapshot()).contains("changes"));
  // Tab 8 claims the window, and tab 7 still gets nothing after that.
  Request(QJsonObject{{"type", "opened"}, {"tab", 8}, {"window", open.value("window")}});
  EXPECT_FALSE(Completed(7, kLoginAddress, BlankLoginSnapshot()).contains("changes"));
  // The new tab's blank start does not take it; its page does, once.
  EXPECT_FALSE(Completed(8, "about:blank", QJsonValue::Null).contains("changes"));
  EXPECT_EQ(Completed(8, kLoginAddress, BlankLoginSnapshot()).value("changes").toArray().size(), 3);
  EXPECT_FALSE(Completed(8, kLoginAddress, BlankLoginSnapshot()).contains("changes"));

  // Fill in New Window: the new tab's first page is on another site, so the fill is dropped and
  // the saved site, loading later, gets nothing.
  const QJsonObject fill = Command(kCmdFillInNewWindow, 4, "https://www.example.com/", QJsonValue::Null, id);
  Request(QJsonObject{{"type", "opened"}, {"tab", 9}, {"window", fill.value("window")}});
  EXPECT_FALSE(Completed(9, "https://other.test/", BlankLoginSnapshot()).contains("changes"));
  EXPECT_FALSE(Completed(9, kLoginAddress, BlankLoginSnapshot()).contains("changes"))
      << "dropped on another site";
  // Done again on its own site it fills the two values and presses nothing: two changes, not
  // three.
  const QJsonObject again = Command(kCmdFillInNewWindow, 4, "https://www.example.com/", QJsonValue::Null, id);
  Request(QJsonObject{{"type", "opened"}, {"tab", 10}, {"window", again.value("window")}});
  ASSERT_EQ(Completed(10, kLoginAddress, BlankLoginSnapshot()).value("changes").toArray().size(), 2)
      << "filled, not submitted";
}

TEST_F(FormtabHostTest, GoAndLoginFromATabThatShowsNothingGoesThereInThatTab) {
  const int id = SaveLoginWebForm("Example");
  // Blank pages, the browser's new-tab pages and an empty address all count as showing nothing.
  // For each one the same tab is sent to the saved address and then filled and its button pressed.
  for (const char* blank : {"about:blank", "chrome://newtab/", "chrome://new-tab-page-third-party/", ""}) {
    SCOPED_TRACE(blank);
    const QJsonObject go = Command(kCmdGoAndLogin, 5, blank, QJsonValue::Null, id);
    EXPECT_EQ(go.value("navigate").toString(), kLoginAddress);
    EXPECT_EQ(Completed(5, kLoginAddress, BlankLoginSnapshot()).value("changes").toArray().size(), 3);
  }
  // Any other page of the browser's own, here its settings, gets no "navigate" from Go & Login.
  EXPECT_FALSE(Command(kCmdGoAndLogin, 5, "chrome://settings/", QJsonValue::Null, id).contains("navigate"))
      << "a page of the browser's own is left as it is";
}

// The questions asked, answered as the test says; the texts kept.
class Questions {
 public:
  // Answers every message box with one fixed answer and records each question's text; the
  // destructor puts back the hook that was there before, so each loop pass has its own answers.
  explicit Questions(int answer) {
    previous_ =
        platform::SetMessageBoxHook([this, answer](const std::string& text, const std::string&, unsigned) {
          asked.push_back(text);
          return answer;
        });
  }
  ~Questions() { platform::SetMessageBoxHook(previous_); }
  std::vector<std::string> asked;

 private:
  platform::MessageBoxFn previous_;
};

// The rows: the saved https site fills without a question, also with an explicit :443. http is
// never filled, not even after Yes; no question is asked, but one message is shown. Port 8443 asks
// once, naming host and port, and fills only on Yes.
TEST_F(FormtabHostTest, AFormSavedOnHttpsIsNeverFilledIntoHttpAndAnotherPortOnlyOnYes) {
  const int id = SaveLoginWebForm("Example");
  struct Row {
    const char* page;
    int answer;
    bool filled;
    size_t questions;
  };
  const Row rows[] = {
      {"https://www.example.com/login", platform::IDNO, true, 0},
      {"https://www.example.com:443/login", platform::IDNO, true, 0},
      {"http://www.example.com/login", platform::IDYES, false, 0},
      {"https://www.example.com:8443/login", platform::IDNO, false, 1},
      {"https://www.example.com:8443/login", platform::IDYES, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.page) + " answered " + std::to_string(row.answer));
    // Cleared on each row, so the http row's check counts that row's messages alone.
    messages_.clear();
    Questions questions(row.answer);
    const QJsonObject reply = Command(kCmdFillCurrentForm, 1, row.page, BlankLoginSnapshot(), id);
    EXPECT_EQ(reply.contains("changes"), row.filled);
    ASSERT_EQ(questions.asked.size(), row.questions);
    if (row.questions > 0) {
      EXPECT_NE(questions.asked[0].find("www.example.com:8443"), std::string::npos);
    }
    if (std::string(row.page).starts_with("http:")) {
      EXPECT_EQ(messages_.size(), 1u) << "the user is told why";
    }
  }
}

// The rows: an action on the same site, or an empty action, sends without asking. Another host,
// http on the same host (named with port 80) and another port each ask once, naming where the
// values would go. On No the reply holds no changes at all: nothing filled and nothing sent.
TEST_F(FormtabHostTest, ASubmitThatSendsTheValuesOffTheSiteAsksNamingTheHostAndSendsNothingOnNo) {
  const int id = SaveLoginWebForm("Example");
  struct Row {
    const char* action;
    int answer;
    bool sent;
    const char* named;  // in the question; null: none asked
  };
  const Row rows[] = {
      {"https://www.example.com/session", platform::IDNO, true, nullptr},
      {"", platform::IDNO, true, nullptr},
      {"https://collector.test/collect", platform::IDNO, false, "collector.test"},
      {"https://collector.test/collect", platform::IDYES, true, "collector.test"},
      {"http://www.example.com/session", platform::IDNO, false, "http://www.example.com:80"},
      {"https://www.example.com:8443/session", platform::IDNO, false, "www.example.com:8443"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.action) + " answered " + std::to_string(row.answer));
    Questions questions(row.answer);
    const QJsonObject reply =
        Command(kCmdLoginCurrentForm, 1, kLoginAddress, LoginFormSnapshot(row.action), id);
    // When sent, the form is submitted through its own button: the submit op carries the form's
    // reference 20 and button 23.
    if (row.sent) {
      EXPECT_EQ(Json(reply.value("changes")), R"([{"op":"value","ref":21,"value":"alice"},)"
                                              R"({"op":"value","ref":22,"value":"s3cret"},)"
                                              R"({"button":23,"op":"submit","ref":20}])");
    } else {
      EXPECT_FALSE(reply.contains("changes")) << "nothing filled, nothing sent";
    }
    ASSERT_EQ(questions.asked.size(), row.named != nullptr ? 1u : 0u);
    if (row.named != nullptr) {
      EXPECT_NE(questions.asked[0].find(row.named), std::string::npos) << questions.asked[0];
    }
  }
  // A button of its own sends elsewhere than its form.
  QJsonObject page = LoginFormSnapshot(kLoginAddress);
  QJsonArray forms = page.value("forms").toArray();
  QJsonObject form = forms[0].toObject();
  QJsonArray elements = form.value("elements").toArray();
  QJsonObject button = elements[2].toObject();
  button.insert("formAction", "https://collector.test/collect");
  elements[2] = button;
  form.insert("elements", elements);
  forms[0] = form;
  page.insert("forms", forms);
  Questions questions(platform::IDNO);
  // The form's own action is on the site, but the button's formAction sends elsewhere, so the
  // question is asked once and No leaves nothing filled.
  EXPECT_FALSE(Command(kCmdLoginCurrentForm, 1, kLoginAddress, page, id).contains("changes"));
  EXPECT_EQ(questions.asked.size(), 1u);
}

TEST_F(FormtabHostTest, TheDesktopProgramsLogOnIsTakenOverWithoutADialog) {
  // With an administrator password, a log-on through the core library would need its dialog, so
  // the only way to log on without one is to take over the desktop program's log-on.
  SetAdministratorPassword();
  host::SessionPublisher desktop(hostBlocks_);
  // Publishing returns an empty string on success, as the assert expects.
  ASSERT_EQ(desktop.Publish(database_, 1, "key-of-the-desktop"), "");
  // No answer is written: a log-on dialog would be cancelled.
  const QJsonObject reply = Command(kCmdSetDefaultFirst + 5, 1, kLoginAddress, QJsonValue::Null, 12345);
  EXPECT_TRUE(reply.value("state").toObject().value("loggedOn").toBool());
  EXPECT_EQ(reply.value("state").toObject().value("mainImage").toString(), "loggedOn");
  EXPECT_EQ(session_->CurrentLogOn().userKey, "key-of-the-desktop");
  EXPECT_TRUE(answers_.log().isEmpty()) << "no dialog came up";
  // And it is published for the desktop program in the browser's blocks.
  const auto browser = host::ReadSharedSession(blocks_);
  ASSERT_TRUE(browser.has_value());
  EXPECT_EQ(browser->databasePath, database_);
  EXPECT_EQ(browser->userId, 1);
  EXPECT_EQ(browser->userKey, "key-of-the-desktop");
}

TEST_F(FormtabHostTest, AfterLockTheNextCommandLogsOnThroughTheLogOnDialog) {
  SetAdministratorPassword();
  {
    host::SessionPublisher desktop(hostBlocks_);
    ASSERT_EQ(desktop.Publish(database_, 1, "key-of-the-desktop"), "");
    // The log-on is taken over inside the scope; the publisher goes away when the scope ends,
    // before the lock.
    Command(kCmdSetDefaultFirst, 1, kLoginAddress, QJsonValue::Null, 12345);
    ASSERT_TRUE(session_->LoggedOn());
  }
  // After lock the browser's blocks still exist and keep the database, but hold user id -1 and no
  // key.
  const QJsonObject locked = Command(kCmdLock, 1, kLoginAddress);
  EXPECT_FALSE(locked.value("state").toObject().value("loggedOn").toBool());
  EXPECT_EQ(locked.value("state").toObject().value("mainImage").toString(), "locked");
  ASSERT_TRUE(host::ReadSharedSession(blocks_).has_value());
  EXPECT_EQ(host::ReadSharedSession(blocks_)->userId, -1);
  EXPECT_EQ(host::ReadSharedSession(blocks_)->userKey, "");

  // Without the desktop program's session, the core library asks.
  Answer(R"({"dialog":"112","set":{"1039":"wrong"},"press":"Cancel"})"
         "\n");
  EXPECT_FALSE(Command(kCmdSetDefaultFirst, 1, kLoginAddress, QJsonValue::Null, 12345)
                   .value("state")
                   .toObject()
                   .value("loggedOn")
                   .toBool());
  Answer(R"({"dialog":"112","set":{"1039":"wrong"},"press":"Cancel"})"
         "\n"
         R"({"dialog":"112","set":{"1039":"secret"},"press":"OK"})"
         "\n");
  // With the right password typed into the dialog the session logs on, the browser's blocks get
  // user 1 again, and the log names the dialog twice.
  const QJsonObject reply = Command(kCmdSetDefaultFirst, 1, kLoginAddress, QJsonValue::Null, 12345);
  EXPECT_TRUE(reply.value("state").toObject().value("loggedOn").toBool());
  EXPECT_EQ(host::ReadSharedSession(blocks_)->userId, 1);
  EXPECT_EQ(answers_.log(), (QStringList{"112", "112"}));
}

TEST_F(FormtabHostTest, NewWritesADatabaseThatOpens) {
  // The chosen name has no extension; New writes the file with ".zorvik" appended, opens it, and
  // records it in the settings.
  newDatabase_ = dir_.File("Accounts");
  const QJsonObject reply = Command(kCmdNew, 1, kLoginAddress);
  const std::string made = dir_.File("Accounts.zorvik");
  ASSERT_TRUE(std::filesystem::exists(made));
  EXPECT_EQ(session_->databasePath(), made);
  EXPECT_TRUE(reply.value("state").toObject().value("hasDatabase").toBool());
  // The new file is a real database: the core library counts folders in it.
  EXPECT_GT(Export<KwCountFoldersFn>("KwCountFolders")(made.c_str()), 0);
  EXPECT_TRUE(session_->EnsureLogOn()) << "the new database's administrator has no password";
  EXPECT_EQ(session_->ReadSetting("Options", "iedbpath"), made);
}

TEST_F(FormtabHostTest, OpenSwitchesToTheChosenDatabaseAndLogsOnWhileCancelChangesNothing) {
  // Open is first cancelled, since chosenDatabase_ is unset, and the session keeps both its
  // database and its log-on.
  ASSERT_TRUE(session_->EnsureLogOn());
  Command(kCmdOpen, 1, kLoginAddress);
  EXPECT_EQ(session_->databasePath(), database_) << "cancelled";
  EXPECT_TRUE(session_->LoggedOn());

  chosenDatabase_ = dir_.File("other.zorvik");
  std::filesystem::copy_file(KW_IMAGE_FILE, chosenDatabase_);
  // With a copy chosen, Open switches to it, logs on, and records it in the settings and in the
  // browser's blocks.
  const QJsonObject reply = Command(kCmdOpen, 1, kLoginAddress);
  EXPECT_EQ(session_->databasePath(), chosenDatabase_);
  EXPECT_TRUE(reply.value("state").toObject().value("loggedOn").toBool());
  EXPECT_EQ(session_->ReadSetting("Options", "iedbpath"), chosenDatabase_);
  EXPECT_EQ(host::ReadSharedSession(blocks_)->databasePath, chosenDatabase_);
}

TEST_F(FormtabHostTest, WithoutADatabaseFileTheMenuHasNoPropertiesLockIsGreyedAndSaveSaysWhy) {
  // With no database path, Save shows exactly the no-database message, the main image is "none",
  // Lock stays in the menu but greyed, and Properties is left out.
  session_->setDatabasePath("");
  const QJsonObject state =
      Command(kCmdSave, 1, kLoginAddress, BlankLoginSnapshot()).value("state").toObject();
  EXPECT_EQ(messages_, std::vector<std::string>{kMsgNoDatabase});
  EXPECT_EQ(state.value("mainImage").toString(), "none");
  bool lockGreyed = false, properties = false;
  for (const QJsonValue& item : state.value("mainMenu").toArray()) {
    const int id = item.toObject().value("id").toInt();
    if (id == kCmdLock) lockGreyed = item.toObject().value("greyed").toBool();
    if (id == kCmdProperties) properties = true;
  }
  EXPECT_TRUE(lockGreyed);
  EXPECT_FALSE(properties);
}

// A login whose script shows the password input after the user name: the
// user name page, then the same page with the password shown (references
// 31 to 33).
QJsonObject StepSnapshot(bool userShown, const char* user = "", const char* pass = "") {
  // With userShown the login input is visible and the password input hidden; without it the other
  // way round. The button, reference 33, is always visible.
  QJsonObject userInput = Element("input", "email", "login", userShown, false, 31);
  userInput.insert("value", user);
  QJsonObject passInput = Element("input", "password", "pass", !userShown, false, 32);
  passInput.insert("value", pass);
  return QJsonObject{
      {"forms", QJsonArray()},
      {"formless", QJsonArray{userInput, passInput, Element("other", "submit", "go", true, true, 33)}}};
}

TEST_F(FormtabHostTest, ALoginOfTwoStepsIsSavedStepByStepAndLoggedIntoThroughBoth) {
  EXPECT_TRUE(session_->EnsureLogOn());
  // Two saves, each answered by one line of the save dialog: the first gives the web form its
  // name, the second only presses OK, and the result is one web form holding both steps.
  Answer(R"({"dialog":"2005","set":{"2008":"Two steps"},"press":"OK"})"
         "\n"
         R"({"dialog":"2005","press":"OK"})"
         "\n");
  Command(kCmdSave, 1, kLoginAddress, StepSnapshot(true, "alice@example.com"));
  Command(kCmdSave, 1, kLoginAddress, StepSnapshot(false, "alice@example.com", "s3cret"));
  EXPECT_EQ(answers_.log(), QStringList({"2005", "2005"}));
  const QJsonObject listed = Request(QJsonObject{{"type", "state"}, {"tab", 1}, {"url", kLoginAddress}});
  const QJsonObject fill = listed.value("state").toObject().value("fill").toObject();
  ASSERT_EQ(fill.value("mode").toString(), "single") << "one web form of two steps";
  const int id = fill.value("object").toInt();

  // Go & Login: the first step on the page, its button pressed, and the
  // page watched for the next step...
  Command(kCmdGoAndLogin, 5, "https://www.example.com/start", QJsonValue::Null, id);
  // On completion only the visible step is filled, the user name, and the button pressed; "watch"
  // asks the extension to report changes to the page.
  const QJsonObject first = Completed(5, kLoginAddress, StepSnapshot(true));
  EXPECT_EQ(Json(first.value("changes")),
            R"([{"op":"value","ref":31,"value":"alice@example.com"},{"op":"press","ref":33}])");
  EXPECT_TRUE(first.value("watch").toBool());
  // ...a change that does not show it yet leaves the login waiting...
  const auto changed = [&](const QJsonObject& page) {
    return Request(QJsonObject{
        {"type", "changed"}, {"tab", 5}, {"url", kLoginAddress}, {"title", "Sign in"}, {"page", page}});
  };
  // While the password input is still hidden, nothing is filled and the login stays waiting.
  const QJsonObject early = changed(StepSnapshot(true));
  EXPECT_FALSE(early.contains("changes"));
  EXPECT_TRUE(early.value("watch").toBool());
  // ...the page's script shows the password: the second step, and the end.
  const QJsonObject second = changed(StepSnapshot(false));
  EXPECT_EQ(Json(second.value("changes")),
            R"([{"op":"value","ref":32,"value":"s3cret"},{"op":"press","ref":33}])");
  EXPECT_FALSE(second.contains("watch"));
  EXPECT_FALSE(changed(StepSnapshot(false)).contains("changes"));

  // A page of another site ends a login under way.
  Command(kCmdGoAndLogin, 6, "https://www.example.com/start", QJsonValue::Null, id);
  EXPECT_TRUE(Completed(6, kLoginAddress, StepSnapshot(true)).value("watch").toBool());
  // A completion on another site ends the waiting login; the saved site completing after that gets
  // nothing.
  const QJsonObject elsewhere = Completed(6, "https://attacker.example.net/login", StepSnapshot(false));
  EXPECT_FALSE(elsewhere.contains("changes"));
  EXPECT_FALSE(elsewhere.contains("watch"));
  EXPECT_FALSE(Completed(6, kLoginAddress, StepSnapshot(false)).contains("changes"));

  // Fill on the second page alone fills the step it shows, and sends nothing.
  Request(QJsonObject{{"type", "navigated"}, {"tab", 7}, {"url", kLoginAddress}});
  // Fill on a page showing only the password step fills that step's field and neither presses nor
  // submits.
  const QJsonObject filled = Command(kCmdFill, 7, kLoginAddress, StepSnapshot(false));
  EXPECT_EQ(Json(filled.value("changes")), R"([{"op":"value","ref":32,"value":"s3cret"}])");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FormtabHostTest, TheDefaultActionIsStoredAndShownCheckedInThePerFormMenu) {
  const int id = SaveLoginWebForm("Example");
  // kCmdSetDefaultFirst + 5 stores the sixth default action for this web form.
  Command(kCmdSetDefaultFirst + 5, 1, kLoginAddress, QJsonValue::Null, id);  // Fill Current Form: 6
  const QJsonObject state =
      Request(QJsonObject{{"type", "state"}, {"tab", 1}, {"url", kLoginAddress}, {"form", id}})
          .value("state")
          .toObject();
  const QJsonArray perForm = state.value("perForm").toArray();
  ASSERT_FALSE(perForm.isEmpty());
  // The last group of the per-form menu lists the seven default actions, and only index 5 is
  // checked.
  const QJsonArray defaults = perForm.last().toObject().value("items").toArray();
  ASSERT_EQ(defaults.size(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(defaults[i].toObject().value("checked").toBool(), i == 5) << i;
  }
  // The web forms menu then fills the current page on a click.
  const QJsonArray webForms = state.value("webForms").toArray();
  ASSERT_EQ(webForms.size(), 3);
  const QJsonObject click =
      Command(webForms[2].toObject().value("id").toInt(), 1, kLoginAddress, BlankLoginSnapshot());
  EXPECT_EQ(click.value("changes").toArray().size(), 2);
}

TEST_F(FormtabHostTest, TheDesktopProgramStartsOnceWithTheUserIdAndNeverTheKey) {
  SetAdministratorPassword();
  // The answer logs the session on through the dialog, so that a user key exists to look for in
  // the arguments.
  Answer(R"({"dialog":"112","set":{"1039":"secret"},"press":"OK"})"
         "\n");
  ASSERT_TRUE(session_->EnsureLogOn());
  const std::string started = dir_.File("started.txt");
  const std::string standIn = dir_.File("keyward");
  // The script appends its process id and arguments to started.txt, then execs sleep; exec keeps
  // the process id, so $$ is the pid the test kills at the end, and the program is still running
  // at the second command.
  kwtest::WriteFileBytes(standIn, "#!/bin/sh\necho \"$$ $*\" >> '" + started + "'\nexec sleep 30\n");
  // Owner read, write and execute, so the session can start the script.
  std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
  session_->setDesktopProgram(standIn);

  Command(kCmdDesktopProgram, 1, kLoginAddress);
  // Waits up to 200 times 10 ms, two seconds, for the first start to be written.
  for (int i = 0; i < 200 && kwtest::ReadFileBytes(started).empty(); ++i) usleep(10000);
  Command(kCmdDesktopProgram, 1, kLoginAddress);
  // Leaves 200 ms for a second start to show up; exactly one line means the running program was
  // not started again.
  usleep(200000);
  const std::string lines = kwtest::ReadFileBytes(started);
  ASSERT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << "started once while it runs: " << lines;
  const pid_t pid = std::stoi(lines);
  // Arguments are "open", the database path and user id 1; the key itself must not appear on the
  // command line.
  EXPECT_EQ(lines.substr(lines.find(' ') + 1), "open " + database_ + " 1\n");
  const std::string key = session_->CurrentLogOn().userKey;
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(lines.find(key), std::string::npos);
  // The key waits in the browser's key block, readable by this user alone.
  ASSERT_TRUE(host::ReadSharedSession(blocks_).has_value());
  // The key is found only in the browser's key block.
  EXPECT_EQ(host::ReadSharedSession(blocks_)->userKey, key);
  kill(pid, SIGTERM);
}

// formtab's own dialogs, as the test build answers them: the file dialog
// of Open..., and the message box of a missing database.
TEST_F(FormtabHostTest, TheAnswerFileAnswersFormtabsOwnFileDialogAndMessageBox) {
  // Qt's message boxes are installed, so formtab's own dialogs are answered from the answer file;
  // this session uses DialogPrompts in place of the fixture's prompts.
  platform::InstallQtMessageBoxes();
  ToolbarSession withDialogs(core_, DialogPrompts(), "KwFtShared" + Tag(), blocks_, hostBlocks_);
  withDialogs.Start();
  FormtabHost host(withDialogs, core_);
  const std::string other = dir_.File("other.zorvik");
  std::filesystem::copy_file(KW_IMAGE_FILE, other);
  // The first line picks the copied database in the file dialog of Open; the second answers the
  // message box shown for a missing database.
  Answer(R"({"dialog":"QFileDialog","set":{"file":")" + other +
         R"("},"press":"OK"})"
         "\n"
         R"({"dialog":"QMessageBox","press":"OK"})"
         "\n");
  host.Handle(
      QJsonObject{{"type", "command"}, {"seq", 1}, {"tab", 1}, {"url", kLoginAddress}, {"id", kCmdOpen}});
  EXPECT_EQ(withDialogs.databasePath(), other);
  EXPECT_TRUE(withDialogs.LoggedOn());

  withDialogs.setDatabasePath(dir_.File("gone.zorvik"));
  // Properties on a database file that does not exist shows the message box; the reply still
  // echoes seq 2.
  const QJsonObject reply = host.Handle(QJsonObject{
      {"type", "command"}, {"seq", 2}, {"tab", 1}, {"url", kLoginAddress}, {"id", kCmdProperties}});
  EXPECT_EQ(reply.value("seq").toInt(), 2);
  EXPECT_EQ(answers_.log(), (QStringList{"QFileDialog", "QMessageBox"}));
  // Clears the presenter installed at the start of the test.
  platform::SetMessageBoxPresenter(nullptr);
}

// The core submits every form it walks, so the test feeds all three submits and the formless press
// after the values and checks which one SubmitOnlyTheFilledForm keeps.
TEST(Snapshot, OnlyTheFormHoldingTheFilledPasswordIsSubmittedElseTheOneFilledMost) {
  using keyward::webforms::PageChange;
  // A search form, a login form and a newsletter form, as the core fills
  // them: it submits every form it walks.
  const QJsonObject snapshot{
      {"forms", QJsonArray{QJsonObject{{"elements", QJsonArray{Element("input", "search", "q")}}},
                           QJsonObject{{"elements", QJsonArray{Element("input", "text", "user"),
                                                               Element("input", "password", "pass")}}},
                           QJsonObject{{"elements", QJsonArray{Element("input", "email", "mail"),
                                                               Element("input", "text", "name"),
                                                               Element("input", "text", "town")}}}}},
      {"formless",
       QJsonArray{Element("input", "text", "note"), Element("other", "submit", "go", true, true)}}};
  // Form 1's element 1 is the password input; form 2 has three inputs and none of them a password.
  const PageSnapshot read = ReadSnapshot(snapshot, "https://a.test/", "A");
  const auto value = [](int form, int element) {
    return PageChange{PageChange::Kind::SetValue, form, element, "v"};
  };
  const auto submit = [](int form) { return PageChange{PageChange::Kind::Submit, form, -1, ""}; };
  const PageChange press{PageChange::Kind::Press, keyward::webforms::kFormless, 1, ""};
  struct Row {
    const char* what;
    std::vector<PageChange> filled;
    std::vector<int> submitted;  // forms, kFormless for the press
  };
  // Row one keeps form 1, although form 2 got three values to its two. Row two has no password
  // value, so form 2 with two values beats form 0 with one. Row three fills only formless fields,
  // so only the press is kept. With no values, nothing is kept.
  const Row rows[] = {
      {"the password's form, though another has more",
       {value(0, 0), value(1, 1), value(2, 0), value(2, 1), value(2, 2)},
       {1}},
      {"without a password, the form filled most", {value(0, 0), value(2, 0), value(2, 1)}, {2}},
      {"the formless group's press when its fields are the ones", {value(-1, 0)}, {-1}},
      {"nothing filled, nothing sent", {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<PageChange> changes = row.filled;
    // Every row gets the same tail: a submit of forms 0 to 2, then the formless press.
    for (int form = 0; form < 3; ++form) changes.push_back(submit(form));
    changes.push_back(press);
    std::vector<int> submitted;
    for (const PageChange& change : SubmitOnlyTheFilledForm(changes, *read.page)) {
      if (change.kind == PageChange::Kind::Submit || change.kind == PageChange::Kind::Press) {
        submitted.push_back(change.form);
      }
    }
    EXPECT_EQ(submitted, row.submitted);
  }
}

// A select's options keep their selected flags, and a checkbox's checked flag is read.
TEST(Snapshot, ElementsOptionsAndVisibilityComeFromTheSnapshot) {
  const QJsonObject snapshot{
      {"forms",
       QJsonArray{QJsonObject{
           {"elements",
            QJsonArray{QJsonObject{{"kind", "select"},
                                   {"type", "select-one"},
                                   {"name", "lang"},
                                   {"options", QJsonArray{QJsonObject{{"value", "en"}, {"selected", false}},
                                                          QJsonObject{{"value", "de"}, {"selected", true}}}},
                                   {"visible", true}},
                       QJsonObject{
                           {"kind", "input"}, {"type", "checkbox"}, {"name", "keep"}, {"checked", true}}}}}}},
      {"formless", QJsonArray{Element("other", "submit", "go", true, true)}}};
  const PageSnapshot read = ReadSnapshot(snapshot, "https://a.test/", "A");
  const auto& page = read.page;
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->FormCount(), 1);
  const auto& select = page->Element(0, 0);
  EXPECT_EQ(select.kind, keyward::webforms::ElementState::Kind::Select);
  ASSERT_EQ(select.options.size(), 2u);
  EXPECT_TRUE(select.options[1].selected);
  EXPECT_TRUE(page->Element(0, 1).checked);
  // The checkbox entry has no "visible" key, and it is read as hidden.
  EXPECT_FALSE(page->Element(0, 1).visible) << "an element not said to be visible is taken for hidden";
  EXPECT_TRUE(page->Element(keyward::webforms::kFormless, 0).submitButton);
  // A null snapshot gives no page at all.
  EXPECT_EQ(ReadSnapshot(QJsonValue::Null, "https://a.test/", "A").page, nullptr);
}

TEST(Snapshot, EveryKindOfChangeHasItsOpAndNamesTheContentScriptsReference) {
  using keyward::webforms::PageChange;
  const QJsonObject snapshot{
      {"forms",
       QJsonArray{QJsonObject{{"ref", 5},
                              {"action", "https://a.test/in"},
                              {"elements", QJsonArray{Element("input", "text", "a", true, false, 6),
                                                      Element("input", "text", "b", true, false, 7),
                                                      Element("input", "checkbox", "c", true, false, 8),
                                                      Element("other", "submit", "go", true, true, 9)}}}}},
      {"formless", QJsonArray{Element("other", "submit", "x", true, true, 10)}}};
  const PageSnapshot read = ReadSnapshot(snapshot, "https://a.test/", "A");
  const std::vector<PageChange> changes{
      {PageChange::Kind::SetValue, 0, 1, "v", false},
      {PageChange::Kind::SetChecked, 0, 2, "", true},
      {PageChange::Kind::Submit, 0, -1, "", false},
      {PageChange::Kind::Press, keyward::webforms::kFormless, 0, "", false}};
  // Each change is named by the content script's reference, not by its index: element 1 of form 0
  // becomes 7, a submit names the form (5) and its button (9), and the formless press names 10.
  EXPECT_EQ(Json(ChangesToJson(changes, read)),
            R"([{"op":"value","ref":7,"value":"v"},{"checked":true,"op":"checked","ref":8},)"
            R"({"button":9,"op":"submit","ref":5},{"op":"press","ref":10}])");
  // The submit target is the form's action as given in the snapshot.
  EXPECT_EQ(read.SubmitTarget(0), "https://a.test/in");
}

// The test build's answers: a question no line answers is answered No,
// never with its first button (Yes).
TEST_F(FormtabHostTest, AnUnansweredYesNoQuestionIsAnsweredNo) {
  // A yes/no question with no line to answer it comes back No, and a yes/no/cancel one comes back
  // Cancel.
  platform::InstallQtMessageBoxes();
  EXPECT_EQ(platform::MessageBox("Send the values?", "Question", platform::MB_YESNO), platform::IDNO);
  EXPECT_EQ(platform::MessageBox("Go on?", "Question", platform::MB_YESNOCANCEL), platform::IDCANCEL);
  // Each unanswered box is logged with a leading "-", unlike the answered boxes of the previous
  // test, which are logged by name alone.
  EXPECT_EQ(answers_.log(), (QStringList{"-QMessageBox", "-QMessageBox"}));
  platform::SetMessageBoxPresenter(nullptr);
}

}  // namespace
