// Logging on: the silent paths, the dialog paths (a scripted prompt stands
// in for the dialog), the upgrade after log-on, and both authentication
// versions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/crypto/encryption.h"
#include "core/db/params.h"
#include "core/logon/open_db.h"
#include "core/logon/users.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/old_database.h"

using keyward::CEncryption;
using keyward::CheckStringMatches;
using keyward::DataKeyEncryption;
using keyward::MakeCheckString;

namespace {

using keyward::LogOnAnswer;
using keyward::db::Database;

// A prompt that answers as scripted and counts its calls.
struct ScriptedPrompt {
  // Every call returns the same answer, so tests change answer between Open calls; the lambda from
  // Fn captures this, so the ScriptedPrompt must outlive it, as the fixture member does.
  LogOnAnswer answer;
  int calls = 0;
  keyward::LogOnPrompt Fn() {
    return [this](const std::string&) {
      ++calls;
      return answer;
    };
  }
};

// The in-out values OpenDB fills, gathered so one call's effects can be compared at once.
struct Outcome {
  std::string key;
  int id;
  int result;
  std::array<int, 11> rights;
};

Outcome Open(const std::string& path, std::string key, int id, int useGiven,
             const keyward::LogOnPrompt& prompt) {
  // result starts at -1 and every right at -9 so a test can tell whether OpenDB wrote them:
  // rights[0] still -9 means no rights were loaded.
  Outcome o{std::move(key), id, -1, {}};
  o.rights.fill(-9);
  // key, id and result go by reference and the rights as a pointer to the 11 ints; useGiven 1
  // makes OpenDB first try the given id and key before any dialog.
  keyward::OpenDB(path, o.key, o.id, o.result, useGiven, o.rights.data(), prompt);
  return o;
}

std::vector<std::string> LogOnEvents(const std::string& path) {
  const CEncryption data = DataKeyEncryption();
  Database db(path);
  std::vector<std::string> events;
  // Event is compared with the data-key encryption of "Logon", so rows are found only when that
  // encryption yields the stored text; each entry is the user id, a space and the decrypted
  // information, in event_id order, e.g. "1 OK".
  for (auto q = db.ExecQuery("SELECT User, Information FROM logfile WHERE Event = ? ORDER BY event_id",
                             {data.Encrypt("Logon")});
       !q.Eof(); q.NextRow()) {
    events.push_back(std::to_string(q.GetInt(0)) + " " + data.Decrypt(q.GetString(1)));
  }
  return events;
}

// Each test gets its own copy of the database image in a temporary folder, an emptied session and
// a recorder that collects message boxes in boxes.shown instead of showing them.
class OpenDb : public testing::Test {
 protected:
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{"", "", 0};
  kwtest::MessageBoxRecorder boxes;
  ScriptedPrompt prompt;

  // Writes the check string for the password straight into the user row, without going through the
  // users functions.
  void SetPassword(int userId, const std::string& password) {
    Database(path).Execute("UPDATE user SET check_string = ? WHERE user_id = ?",
                           {MakeCheckString(password), userId});
  }
  int AddUser(const std::string& name, const std::string& password) {
    Database db(path);
    // The empty last argument is the adding user's key, which works here because the image's user
    // 1 has the empty password; the returned id is the new user's.
    return keyward::AddUser(db, name, password, "");
  }
};

TEST_F(OpenDb, SingleUserWithoutPasswordLogsOnSilently) {
  // useGiven 0 with one user who has no password: the given "whatever" and 5 are replaced by the
  // empty key and user 1 without any prompt.
  const Outcome o = Open(path, "whatever", 5, 0, prompt.Fn());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.key, "");
  EXPECT_EQ(o.id, 1);
  EXPECT_EQ(o.rights, (std::array<int, 11>{1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(prompt.calls, 0);
  EXPECT_EQ(LogOnEvents(path), (std::vector<std::string>{"1 OK"}));
  // The write test leaves its testwrite param behind holding "\n".
  EXPECT_EQ(kwtest::QueryText(path, "SELECT value FROM param WHERE param_id = 'testwrite'"), "\n");
  EXPECT_EQ(keyward::CurrentSession().logSettings[0], 1);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OpenDb, SingleUserWithPasswordAsksOnce) {
  SetPassword(1, "pw");
  prompt.answer = {true, "pw", 1};
  Outcome o = Open(path, "", 0, 0, prompt.Fn());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.key, "pw");
  EXPECT_EQ(o.id, 1);
  EXPECT_EQ(prompt.calls, 1);

  // Cancel: the single-user path has set user 1 and the key it tried.
  prompt.answer = {false, "", 1};
  o = Open(path, "given", 9, 0, prompt.Fn());
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.id, 1);
  EXPECT_EQ(o.key, "");
  // Rights are loaded only after a confirmed log-on, so the -9 from Open survives the Cancel.
  EXPECT_EQ(o.rights[0], -9);
  EXPECT_EQ(LogOnEvents(path), (std::vector<std::string>{"1 OK", "1 Cancel"}));
}

TEST_F(OpenDb, GivenUserLogsOnSilentlyAmongSeveral) {
  const int two = AddUser("Second", "k2");
  AddUser("Third", "k3");
  // useGiven 1 with Second's own id and password: the key confirms, so no prompt runs even among
  // three users.
  Outcome o = Open(path, "k2", two, 1, prompt.Fn());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.id, two);
  EXPECT_EQ(o.key, "k2");
  EXPECT_EQ(prompt.calls, 0);

  // "NULL" stands for the empty key (user 1 has the empty password).
  o = Open(path, "NULL", 1, 1, prompt.Fn());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.key, "");
  EXPECT_EQ(prompt.calls, 0);

  // A key that does not confirm falls through to the dialog; its Cancel
  // leaves the caller's values alone.
  prompt.answer = {false, "", 3};
  o = Open(path, "wrong", two, 1, prompt.Fn());
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.id, two);
  EXPECT_EQ(o.key, "wrong");
  EXPECT_EQ(prompt.calls, 1);
  prompt.answer = {true, "k3", 3};
  o = Open(path, "", 0, 0, prompt.Fn());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.id, 3);
  // The Cancel is logged as user 3 because the logged id comes from the prompt's answer, not from
  // the given id two; the order follows the four Open calls.
  EXPECT_EQ(LogOnEvents(path), (std::vector<std::string>{"2 OK", "1 OK", "3 Cancel", "3 OK"}));
}

TEST_F(OpenDb, VersionFourCountsEveryUserVersionFiveOnlyActiveOnes) {
  // Two users, the second inactive: at version 5 the database is single-user.
  for (int version : {4, 5}) {
    const std::string old = dir.File("v" + std::to_string(version) + ".zorvik");
    kwtest::MakeOldDatabase(old, version, {.users = 2});
    // custom_1 = 1 marks user 2 inactive, the same flag NobodyWhoMayLogOnIsSaidClearly sets on
    // every user.
    Database(old).Execute("UPDATE user SET custom_1 = 1 WHERE user_id = 2");
    prompt.answer = {false, "", 2};
    prompt.calls = 0;
    const Outcome o = Open(old, "given", 7, 0, prompt.Fn());
    // The prompt runs once at both versions; only the id handed back tells the two paths apart.
    EXPECT_EQ(prompt.calls, 1) << version;
    EXPECT_EQ(o.result, 0);
    // Only the single-user path hands back user 1.
    EXPECT_EQ(o.id, version == 5 ? 1 : 7) << version;
  }
}

TEST_F(OpenDb, LogOnUpgradesAnOldDatabase) {
  const std::string old = dir.File("v1.zorvik");
  kwtest::MakeOldDatabase(old, 1, {.users = 1});
  // Logging on as the given user 1 with its key also upgrades the version 1 file to 17, with no
  // message box.
  const Outcome o = Open(old, "old user key", 1, 1, prompt.Fn());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(keyward::GetDBParamString("dbversion", old, ""), "17");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OpenDb, UnwritableOrBrokenFilesFailBeforeAnyDialog) {
  // A missing file fails at the write test, SetDBParam, before any prompt, and the caller's id 3
  // is kept.
  Outcome o = Open(dir.File("missing.zorvik"), "k", 3, 0, prompt.Fn());
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.id, 3);
  EXPECT_EQ(prompt.calls, 0);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_NE(boxes.shown[0].text.find("in function SetDBParam."), std::string::npos);

  // A table missing after the write test: the error text, then "in proc. OpenDB".
  boxes.shown.clear();
  // Dropping user leaves param in place, so the write test passes and OpenDB's own query fails;
  // the box holds SQLite's code and text followed by the proc name.
  Database(path).Execute("DROP TABLE user");
  o = Open(path, "", 0, 0, prompt.Fn());
  EXPECT_EQ(o.result, 0);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text, "SQLITE_ERROR[1]: no such table: userin proc. OpenDB");
}

TEST_F(OpenDb, GetUserInfoAlwaysAsks) {
  // GetUserInfo prompts even for this single user without a password; the answer's key and id
  // replace "x" and 0.
  prompt.answer = {true, "", 1};
  std::string key = "x";
  int id = 0, result = -1;
  keyward::GetUserInfo(path, key, id, result, prompt.Fn());
  EXPECT_EQ(result, 1);
  EXPECT_EQ(key, "");
  EXPECT_EQ(id, 1);
  EXPECT_EQ(prompt.calls, 1);
  prompt.answer = {false, "", 1};
  keyward::GetUserInfo(path, key, id, result, prompt.Fn());
  EXPECT_EQ(result, 0);
  // Both the OK and the Cancel are logged under user 1, the id in each answer.
  EXPECT_EQ(LogOnEvents(path), (std::vector<std::string>{"1 OK", "1 Cancel"}));
}

TEST_F(OpenDb, VersionTwoUsersShareOneDatabaseKey) {
  const std::string databaseKey = "the one key of this database 42";
  {
    Database db(path);
    // Marks the file as authentication version 2, where each user's password opens the one
    // database key instead of being that key.
    db.Execute("UPDATE param SET value = ? WHERE param_id = 'autversion'",
               {DataKeyEncryption().Encrypt("2")});
    // Only the database key now confirms user 1, so AddUser given any other key throws UserError.
    db.Execute("UPDATE user SET check_string = ? WHERE user_id = 1", {MakeCheckString(databaseKey)});
    EXPECT_THROW(keyward::AddUser(db, "Nobody", "pw", "not the key"), keyward::UserError);
    // User 1 has no key pair yet: give them one through a second account's
    // way in, the same as any other user.
    keyward::AddUser(db, "Ann", "ann's password", databaseKey);
    keyward::AddUser(db, "Bob", "bob's password", databaseKey);
  }
  Database db(path);
  for (const auto& [name, password] :
       {std::pair{"Ann", "ann's password"}, std::pair{"Bob", "bob's password"}}) {
    auto q = db.ExecQuery("SELECT custom_4, custom_5, check_string FROM user WHERE name = ?",
                          {DataKeyEncryption().Encrypt(name)});
    ASSERT_FALSE(q.Eof());
    // custom_4 and custom_5 are the stored values UserKeyFromPassword needs besides the password;
    // the right password yields the database key, which the row's check string confirms, and a
    // wrong one does not.
    const std::string key = keyward::UserKeyFromPassword(2, password, q.GetString(0), q.GetString(1));
    EXPECT_EQ(key, databaseKey) << name;
    EXPECT_TRUE(CheckStringMatches(key, q.GetString(2)));
    EXPECT_NE(keyward::UserKeyFromPassword(2, "wrong", q.GetString(0), q.GetString(1)), databaseKey);
  }
  // The given-user path takes the database key as it is.
  const Outcome o = Open(path, databaseKey, 2, 1, prompt.Fn());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.key, databaseKey);
}

TEST_F(OpenDb, TheOneActiveUserLogsOnAsThemselves) {
  // User 1 deactivated, Bob the only one who may log on.
  const int bob = AddUser("Bob", "");
  Database(path).Execute("UPDATE user SET custom_1 = 1 WHERE user_id = 1");
  // Bob's rights string starts with 0, while user 1's first right is 1, so rights[0] == 0 below
  // shows Bob's rights were loaded.
  Database(path).Execute("UPDATE user SET custom_2 = ? WHERE user_id = ?",
                         {DataKeyEncryption().Encrypt("0/1/0/0/0/0/0/0/0/0/0"), bob});
  Outcome o = Open(path, "", 0, 0, prompt.Fn());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.id, bob);
  EXPECT_EQ(o.rights[0], 0);
  EXPECT_EQ(prompt.calls, 0);

  // With a password the dialog asks Bob, and Bob is who logs on.
  SetPassword(bob, "bob pw");
  prompt.answer = {true, "bob pw", bob};
  o = Open(path, "", 0, 0, prompt.Fn());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.id, bob);
  EXPECT_EQ(o.key, "bob pw");
  EXPECT_EQ(o.rights[0], 0);
  EXPECT_EQ(prompt.calls, 1);

  // User 1 gone altogether: still Bob, through the dialog.
  Database(path).Execute("DELETE FROM user WHERE user_id = 1");
  // prompt.calls reaching 2 shows this log-on went through the dialog; the answer from the earlier
  // step still names Bob.
  o = Open(path, "", 0, 0, prompt.Fn());
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.id, bob);
  EXPECT_EQ(prompt.calls, 2);
  const std::string b = std::to_string(bob);
  // All three log-ons, silent or through the dialog, are logged under Bob's id.
  EXPECT_EQ(LogOnEvents(path), (std::vector<std::string>{b + " OK", b + " OK", b + " OK"}));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OpenDb, NobodyWhoMayLogOnIsSaidClearly) {
  // With custom_1 = 1 on every row nobody may log on, so OpenDB shows exactly one box, never
  // prompts, and keeps the given id 4.
  Database(path).Execute("UPDATE user SET custom_1 = 1");
  const Outcome o = Open(path, "", 4, 0, prompt.Fn());
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.id, 4);
  EXPECT_EQ(prompt.calls, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, keyward::NoActiveUserMessage());
}

TEST_F(OpenDb, ANewerSchemaIsRefusedWithoutAWrite) {
  Database(path).Execute("UPDATE param SET value = ? WHERE param_id = 'dbversion'",
                         {DataKeyEncryption().Encrypt("99")});
  // The file's bytes are compared before and after, so not even the write test may run once schema
  // version 99 is above the supported 17.
  const std::string before = kwtest::ReadFileBytes(path);
  const Outcome o = Open(path, "", 0, 0, prompt.Fn());
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(prompt.calls, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("schema version is 99"), std::string::npos) << boxes.shown[0].text;
  EXPECT_NE(boxes.shown[0].text.find("up to 17"), std::string::npos) << boxes.shown[0].text;
  EXPECT_EQ(kwtest::ReadFileBytes(path), before);
}

TEST_F(OpenDb, AFailingUpgradeStepEndsTheLogOn) {
  // Version 10 with a search_history table already there: step 11 fails.
  const std::string old = dir.File("v10.zorvik");
  kwtest::MakeOldDatabase(old, 10, {.users = 1});
  Database(old).Execute("CREATE TABLE search_history (anything)");
  // Open fails with rights untouched and the version still 10, so the failed step did not move the
  // version on; the box names the step.
  const Outcome o = Open(old, "old user key", 1, 1, prompt.Fn());
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.rights[0], -9);
  EXPECT_EQ(keyward::GetDBParamString("dbversion", old, ""), "10");
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_NE(boxes.shown[0].text.find("UpdateToVersion11"), std::string::npos) << boxes.shown[0].text;
}

TEST_F(OpenDb, CancelAfterTheDestructionWipedTheFileWritesNothing) {
  SetPassword(1, "pw");
  AddUser("Second", "k2");
  prompt.answer = {false, "", 1};
  const std::string wiped = path;
  // The prompt deletes the file and then cancels, so logging the Cancel would need a file that is
  // gone.
  keyward::LogOnPrompt wipeThenCancel = [&](const std::string&) {
    std::remove(wiped.c_str());
    return LogOnAnswer{false, "", 1};
  };
  const Outcome o = Open(path, "", 0, 0, wipeThenCancel);
  EXPECT_EQ(o.result, 0);
  // The streamed text is evaluated only when the expectation fails, that is when shown has an
  // entry.
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
  // The cancelled log-on does not create the file again.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(OpenDb, AFolderTheUserCannotWriteFailsTheWriteTest) {
  chmod(path.c_str(), 0666);  // the file itself could be written
  // The folder loses its write bits while the file keeps them, so only the folder check can fail.
  chmod(dir.path().c_str(), 0555);
  // Root writes anywhere: drop to an unprivileged user for the real check.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(90);
        platform::SetMessageBoxHook([](const std::string& text, const std::string&, unsigned) {
          // Each box's text goes to stderr, where EXPECT_EXIT matches the expected message; the
          // child exits 90 if it could not give up root, 0 when OpenDB returned result 0, and it
          // passes a null prompt and rights pointer, which the write-test failure must come
          // before.
          std::fprintf(stderr, "box: %s\n", text.c_str());
          return platform::IDOK;
        });
        std::string key;
        int id = 0;
        int result = -1;
        keyward::OpenDB(path, key, id, result, 0, nullptr, nullptr);
        std::exit(result == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "box: The folder of the database cannot be written");
  // Gives the folder its write bits back so later writes in it work again.
  chmod(dir.path().c_str(), 0755);
}

}  // namespace
