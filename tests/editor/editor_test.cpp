// The object editor and its details page, driven headless.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/objects.h"
#include "core/editor/choose_icon_dlg.h"
#include "core/editor/details_page.h"
#include "core/editor/template_dlg.h"
#include "core/editor/template_tab.h"
#include "platform/gui/date_picker.h"
#include "platform/gui/modal.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/widgets.h"

namespace {

using keyward::CTemplateDlg;
using keyward::db::Database;

// Every row of every table, as text: what "the database as before" means.
std::string Dump(const std::string& path) {
  Database db(path);
  std::vector<std::string> tables;
  for (auto q = db.ExecQuery("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"); !q.Eof();
       q.NextRow()) {
    tables.push_back(q.GetString(0));
  }
  std::string dump;
  for (const auto& table : tables) {
    dump += "[" + table + "]\n";
    for (auto q = db.ExecQuery("SELECT * FROM \"" + table + "\" ORDER BY 1, 2"); !q.Eof(); q.NextRow()) {
      for (int i = 0; i < q.ColumnCount(); ++i) dump += q.GetString(i, "NULL") + "|";
      dump += "\n";
    }
  }
  return dump;
}

class Editor : public testing::Test {
 protected:
  void TearDown() override { platform::SetRunModalHook(nullptr); }

  // Runs the editor; drive acts on it, then it closes with OK or Cancel.
  keyward::EditorOutcome Run(int templateId, int objectId, int isNew, bool ok,
                             std::function<void(CTemplateDlg&)> drive = nullptr) {
    platform::SetRunModalHook([&](QDialog& d) {
      if (auto* editor = dynamic_cast<CTemplateDlg*>(&d)) {
        if (drive) drive(*editor);
        editor->done(ok ? QDialog::Accepted : QDialog::Rejected);
      } else if (nested) {
        nested(d);
      }
      return d.result();
    });
    return keyward::RunObjectEditor(templateId, objectId, isNew, 1);
  }

  static keyward::CTemplatePgDetails* Details(CTemplateDlg& dialog) {
    return dialog.findChild<keyward::CTemplatePgDetails*>();
  }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key", 1};
  kwtest::MessageBoxRecorder boxes;
  std::function<void(QDialog&)> nested;  // answers dialogs the editor opens
  const CEncryption user = [] {
    CEncryption e;
    e.SetKey("user key");
    return e;
  }();
};

TEST_F(Editor, NewContactCancelledLeavesTheDatabaseAsBefore) {
  keyward::CurrentSession().rights.fill(1);
  const std::string before = Dump(path);
  const auto outcome = Run(5, -1, 1, false);
  EXPECT_EQ(outcome.result, 2);
  EXPECT_GT(outcome.objectId, 0);
  EXPECT_EQ(Dump(path), before);
  // A second object made after it gets the next id as if nothing happened.
  EXPECT_EQ(keyward::CreateNewObject(5, 1), outcome.objectId);
}

TEST_F(Editor, OkWithoutChangesKeepsTheNewObjectAndWritesNothingMore) {
  std::string afterCreate;
  const auto outcome = Run(5, -1, 1, true, [&](CTemplateDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Contact");
    ASSERT_NE(Details(dialog), nullptr);
    EXPECT_TRUE(Details(dialog)->Loaded());  // the first page is shown
    afterCreate = Dump(path);
  });
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.changed, 0);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object WHERE object_id = ?", {outcome.objectId}), 1);
  EXPECT_EQ(Dump(path), afterCreate);
}

TEST_F(Editor, OtherTemplatesGetNoPages) {
  const int object = keyward::CreateNewObject(2, 1);
  const auto outcome = Run(2, object, 0, true, [](CTemplateDlg& dialog) {
    EXPECT_EQ(dialog.Tabs()->count(), 0);
    EXPECT_EQ(dialog.Tabs()->PageCount(), -1);
    EXPECT_EQ(dialog.windowTitle(), "Login");
  });
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.changed, 0);
}

TEST_F(Editor, WithoutTheEditRightDetailsAreDisabled) {
  keyward::CurrentSession().rights.fill(1);
  keyward::CurrentSession().rights[1] = 0;
  const int object = keyward::CreateNewObject(7, 1);
  Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    for (int id : {1128, 1129, 1221, 308, 309, 1258, 1257, 1087}) {
      auto* control = kwtest::Control<QWidget>(dialog, id);
      ASSERT_NE(control, nullptr) << id;
      EXPECT_FALSE(control->isEnabled()) << id;
    }
    EXPECT_TRUE(kwtest::Control<QWidget>(dialog, 1137)->isEnabled());
  });
}

class DetailsPage : public Editor {
 protected:
  void SetUp() override {
    keyward::CurrentSession().rights.fill(1);
    object = keyward::CreateNewObject(7, 1);
  }
  std::string Field(int fieldId) { return keyward::GetObjectFieldValue(object, fieldId, path, "user key"); }
  int object = -1;
};

TEST_F(DetailsPage, ExpirySetByDaysAndClearedByZero) {
  auto outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    auto* days = kwtest::Control<QLineEdit>(dialog, 1129);
    EXPECT_EQ(days->text(), "0");
    EXPECT_TRUE(kwtest::Control<platform::CheckedDatePicker>(dialog, 1128)->IsNull());  // no expiry yet
    days->selectAll();
    QTest::keyClicks(days, "30");
    dialog.show();
    kwtest::RenderIfAsked(dialog, "editor-details");
  });
  EXPECT_EQ(outcome.changed, 1);
  std::time_t expiry = 0;
  ASSERT_TRUE(keyward::ParseStoredDate(Field(8), expiry));
  EXPECT_NEAR(static_cast<double>(expiry - std::time(nullptr)), 30 * 86400.0, 120.0);
  EXPECT_EQ(Field(6), "1");
  EXPECT_FALSE(Field(5).empty());

  // Reopened: 30 days shown; typing 0 clears the date.
  outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    auto* days = kwtest::Control<QLineEdit>(dialog, 1129);
    EXPECT_EQ(days->text(), "30");
    days->selectAll();
    QTest::keyClicks(days, "0");
    EXPECT_TRUE(kwtest::Control<platform::CheckedDatePicker>(dialog, 1128)->IsNull());
  });
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(Field(8), "");
  EXPECT_EQ(kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = 8", {object}),
            "\n");

  // Opened and closed with OK untouched: nothing written, even with an expiry.
  keyward::SetObjectFieldValue(keyward::FormatStoredDate(std::time(nullptr) + 5 * 86400), object, 8);
  const std::string before = Dump(path);
  outcome = Run(7, object, 0, true);
  EXPECT_EQ(outcome.changed, 0);
  EXPECT_EQ(Dump(path), before);
}

TEST_F(DetailsPage, BookmarkListAndItsQuestion) {
  Run(7, object, 0, false, [&](CTemplateDlg& dialog) {
    auto* list = kwtest::Control<QComboBox>(dialog, 1087);
    // A web form has none of fields 9 to 12: actions 1, 2 and 7.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "Open:Current object");
    EXPECT_EQ(list->itemText(1), "Copy:Current object 'Subject' field");
    EXPECT_EQ(list->itemText(2), "Go to current object");
    EXPECT_EQ(list->currentIndex(), -1);
    boxes.Answer(platform::IDNO);
    list->setCurrentIndex(2);
    emit list->activated(2);
    EXPECT_EQ(list->currentIndex(), -1);
  });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Do you want to add this object to your bookmarks?");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM bookmarks"), 0);

  // Yes: stored at once, whatever the editor's outcome.
  Run(7, object, 0, false, [&](CTemplateDlg& dialog) {
    auto* list = kwtest::Control<QComboBox>(dialog, 1087);
    boxes.Answer(platform::IDYES);
    list->setCurrentIndex(2);
    emit list->activated(2);
  });
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT action FROM bookmarks WHERE user_id = 1 AND object_id = ?", {object}), 7);
}

TEST_F(DetailsPage, IconChoiceAndColours) {
  nested = [](QDialog& d) {
    if (auto* chooser = dynamic_cast<CChooseIconDlg*>(&d)) kwtest::Control<QPushButton>(*chooser, 1142)->click();
  };
  const auto outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    kwtest::Control<QToolButton>(dialog, 1221)->click();
    EXPECT_EQ(kwtest::Control<QToolButton>(dialog, 1221)->text(), "No");
  });
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT icon FROM object WHERE object_id = ?", {object}), -1);
}

TEST_F(DetailsPage, SaveIsOneTransaction) {
  Database(path).Execute(
      "CREATE TRIGGER frozen BEFORE UPDATE ON object BEGIN SELECT RAISE(ABORT, 'frozen'); END");
  nested = [](QDialog& d) {
    if (auto* chooser = dynamic_cast<CChooseIconDlg*>(&d)) kwtest::Control<QPushButton>(*chooser, 1142)->click();
  };
  const std::string before = Dump(path);
  const auto outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    auto* days = kwtest::Control<QLineEdit>(dialog, 1129);
    days->selectAll();
    QTest::keyClicks(days, "10");                          // field 8: the first update
    kwtest::Control<QToolButton>(dialog, 1221)->click();  // object.icon: the second, which fails
  });
  EXPECT_EQ(outcome.changed, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "ERROR \xB9 SQLITE_CONSTRAINT[19]: frozen in function CTemplatePgDetails::SaveObject");
  EXPECT_EQ(Dump(path), before);
}

}  // namespace
