// A folder's object list: its columns as stored for the user, one row per
// object with the values of those columns, and the templates.
#include "core/browse/object_rows.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

#include "core/browse/browse_rules.h"
#include "core/db/dates.h"
#include "tests/browse/browse_fixture.h"

namespace {

namespace kwdb = keyward::db;

class ObjectList : public kwtest::BrowseTest {
 protected:
  // Each visible column becomes one tab-separated line, with its field id first, then its name and
  // its width.
  std::string ColumnLines(int folderId) {
    return keyward::FormatColumnLines(kwdb::ReadFolderColumns(db, 1, folderId));
  }
  std::string ObjectLines(int folderId) {
    return keyward::FormatObjectLines(
        kwdb::ReadFolderObjects(db, kKey, 1, folderId, kwdb::ReadFolderColumns(db, 1, folderId)));
  }
};

TEST_F(ObjectList, ColumnsAreTheVisibleOnesInOrderWithTheSortColumnMarked) {
  // The fifth field marks the sort column (1 for Subject only); the last field reads 1 on every
  // line until the sort is changed.
  EXPECT_EQ(ColumnLines(2),
            "1\tSubject\t200\t0\t1\t1\n2\tTemplate\t120\t0\t0\t1\n3\tCreated\t120\t0\t0\t1\n4\tCreated "
            "By\t120\t0\t0\t1\n");
  db.Execute("UPDATE list_field SET visible = 0 WHERE folder_id = 2 AND field_id IN (2, 4)");
  // Hiding fields 2 and 4 and showing 5 with forder 0 puts Modified first; sorting on it with
  // false moves the marker to it and turns the last field to 0 on every line.
  db.Execute("UPDATE list_field SET visible = 1, forder = 0 WHERE folder_id = 2 AND field_id = 5");
  kwdb::SetFolderSort(db, 1, 2, 5, false);
  // Width 77 replaces 120 for Created only.
  kwdb::SetColumnWidth(db, 1, 2, 3, 77);
  EXPECT_EQ(ColumnLines(2), "5\tModified\t100\t0\t1\t0\n1\tSubject\t200\t0\t0\t0\n3\tCreated\t77\t0\t0\t0\n");
}

TEST_F(ObjectList, AFolderWithoutColumnsShowsTheSubjectAloneAndKeepsItsWidth) {
  db.Execute("DELETE FROM list_field WHERE folder_id = 3");
  // With no list_field rows the folder falls back to Subject alone, at width 200 and marked as the
  // sort column.
  EXPECT_EQ(ColumnLines(3), "1\tSubject\t200\t0\t1\t1\n");
  // Setting the width still sticks without a column row, while an unknown folder throws.
  kwdb::SetColumnWidth(db, 1, 3, 1, 250);
  EXPECT_EQ(ColumnLines(3), "1\tSubject\t250\t0\t1\t1\n");
  EXPECT_THROW(kwdb::SetColumnWidth(db, 1, 99, 1, 250), keyward::BrowseError);
}

TEST_F(ObjectList, RowsCarryColoursBookmarkAndTheColumnValuesWithSecretsMasked) {
  // EST5 is a fixed offset five hours west with no summer time, so the expected local times do not
  // depend on the machine.
  ASSERT_EQ(setenv("TZ", "EST5", 1), 0);
  tzset();
  // The tab in the subject is listed as backslash-t, keeping one field per tab in the line.
  const int login = AddObject(2, 2, "Mail\tlogin");
  SetValue(login, 9, "alice");
  SetValue(login, 10, "hunter2");
  // Stored in month/day/year form at 15:04:05, this lists as 2024-01-02 10:04, five hours earlier
  // and without seconds.
  SetValue(login, 5, "01/02/2024 15:04:05");
  db.Execute("UPDATE object SET color = 255, custom_1 = '65280' WHERE object_id = ?", {login});
  db.Execute("INSERT INTO bookmarks (user_id, object_id, action) VALUES (1, ?, 2)", {login});
  // Only user 1's bookmark (action 2) shows in the row; user 2's bookmark with action 5 is
  // ignored, and the note, which has none, shows -1.
  db.Execute("INSERT INTO bookmarks (user_id, object_id, action) VALUES (2, ?, 5)", {login});
  const int note = AddObject(1, 2, "Plain note");
  // This object lies in folder 3 and must not appear in folder 2's list.
  AddObject(1, 3, "In another folder");
  // Columns: subject, password, user name, modified.
  db.Execute("DELETE FROM list_field WHERE folder_id = 2");
  const int fields[] = {1, 10, 9, 5};
  for (int i = 0; i < 4; ++i) {
    db.Execute("INSERT INTO list_field (folder_id, user_id, field_id, forder, width) VALUES (2, 1, ?, ?, 90)",
               {fields[i], i + 1});
  }
  // After the id and the first AddObject argument, each row carries the color and custom_1 values,
  // the bookmark action, then one value per column; the password shows as eight asterisks, and the
  // note's unset values stay empty.
  EXPECT_EQ(ObjectLines(2), std::to_string(login) +
                                "\t2\t25\t255\t65280\t2\tMail\\tlogin\t********\talice\t2024-01-02 10:04\n" +
                                std::to_string(note) + "\t1\t173\t16777215\t0\t-1\tPlain note\t\t\t\n");
  // Restoring the zone keeps later tests on the machine's own time.
  unsetenv("TZ");
  tzset();
}

// The author and editor columns name the user; an id no user has stays.
TEST_F(ObjectList, AuthorAndEditorColumnsShowUserNames) {
  const int note = AddObject(1, 2, "Plain note");
  // Field 4 is the author and field 6 the editor; user 1 lists by name as Administrator.
  SetValue(note, 4, "1");
  SetValue(note, 6, "99");
  db.Execute("DELETE FROM list_field WHERE folder_id = 2");
  const int fields[] = {4, 6};
  for (int i = 0; i < 2; ++i) {
    db.Execute("INSERT INTO list_field (folder_id, user_id, field_id, forder, width) VALUES (2, 1, ?, ?, 90)",
               {fields[i], i + 1});
  }
  EXPECT_EQ(ObjectLines(2), std::to_string(note) + "\t1\t173\t16777215\t0\t-1\tAdministrator\t99\n");
}

TEST_F(ObjectList, ListDatesAreLocalAndOtherTextsStay) {
  ASSERT_EQ(setenv("TZ", "EST5", 1), 0);
  tzset();
  // 23:59 stored on 31 December lists at 18:59, five hours back and still on the same day.
  EXPECT_EQ(keyward::StoredDateToListText("12/31/2023 23:59:00"), "2023-12-31 18:59");
  // Text that does not parse as a stored date is returned unchanged.
  EXPECT_EQ(keyward::StoredDateToListText("not a date"), "not a date");
  unsetenv("TZ");
  tzset();
}

TEST_F(ObjectList, TemplatesAreTheEnabledOnesInIdOrder) {
  // Disabling template 8 leaves eight of the nine, ordered by id from 1 to 9; index 6 is template
  // 7 because 8 is the first one left out.
  db.Execute("UPDATE template SET is_enable = 0 WHERE template_id = 8");
  const auto templates = kwdb::ReadTemplates(db);
  ASSERT_EQ(templates.size(), 8u);
  EXPECT_EQ(templates.front().templateId, 1);
  EXPECT_EQ(templates.back().templateId, 9);
  // Each template line holds the id, the name and a third number, separated by tabs.
  EXPECT_EQ(keyward::FormatTemplateLines({templates[6]}), "7\tWebForm\t187\n");
}

}  // namespace
