/*
 * Gives each browsing test its own copy of the database image in a temporary directory, with a
 * SessionScope built from that copy's path, kKey and 1, a MessageBoxRecorder and an open database
 * on the copy. The members are initialised in declaration order, so the directory exists before
 * the image is copied into it, and the copy exists before the session and database open it. The
 * helpers write straight to that database: folders, a second user, objects, field values and
 * database parameters.
 */
#pragma once
// A copy of the database image with helpers to add the folders, users and
// objects a browsing test needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crypto/encryption.h"
#include "core/db/objects.h"
#include "core/db/params.h"
#include "core/db/sqlite.h"
#include "core/frame/constants.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

namespace kwtest {

// Every entry is 1, so every right is granted; kNoRights sets every entry to 0.
inline constexpr int kAllRights[keyward::kRightsCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
inline constexpr int kNoRights[keyward::kRightsCount] = {};

class BrowseTest : public testing::Test {
 protected:
  static constexpr char kKey[] = "user key";

  // A folder row with a view row for user 1.
  void AddFolderRow(int id, int parentId, int sorte, const std::string& name, int visible = 1) {
    // The name is stored encrypted with DataKeyEncryption, which is how the folder code reads it
    // back; type and no_move are 0 and the description is empty.
    db.Execute(
        "INSERT INTO folder (folder_id, name, parent_id, type, no_move, sorte, description, visible) VALUES "
        "(?, ?, ?, 0, 0, ?, '', ?)",
        {id, keyward::DataKeyEncryption().Encrypt(name), parentId, sorte, visible});
    // Without this view row, user 1's tree would not show the folder; the icons are always 3
    // (open) and 2 (closed).
    db.Execute("INSERT INTO folder_param (folder_id, user_id, icon_open, icon_close) VALUES (?, 1, 3, 2)",
               {id});
  }

  // A second user with a view of the root alone.
  void AddUser2() {
    db.Execute("INSERT INTO user (user_id, name, check_string, custom_1) VALUES (2, 'bob', 'x', 0)");
    // Only the root, folder 1, gets a view row, so user 2's tree holds that one folder.
    db.Execute("INSERT INTO folder_param (folder_id, user_id, icon_open, icon_close) VALUES (1, 2, 1, 0)");
  }

  int AddObject(int templateId, int folderId, const std::string& name) {
    // The object is created under kKey, and its name is written as field 1; the new object's id is
    // returned.
    const int id = keyward::db::InsertObject(db, templateId, folderId, 1, kKey);
    keyward::db::WriteFieldValue(db, name, id, 1, kKey);
    return id;
  }

  void SetValue(int objectId, int fieldId, const std::string& value) {
    keyward::db::WriteFieldValue(db, value, objectId, fieldId, kKey);
  }

  void SetDbParam(const std::string& param, const std::string& value) {
    keyward::db::WriteParam(db, param, value, "");
  }

  int Count(const std::string& sql, keyward::db::Values values = {}) { return db.ScalarInt(sql, values); }
  std::vector<std::string> Events() { return LogEvents(path, kKey); }

  TempDir dir;
  std::string path = CopyOfImage(dir);
  SessionScope session{path, kKey, 1};
  MessageBoxRecorder boxes;
  keyward::db::Database db{path};
};

}  // namespace kwtest
