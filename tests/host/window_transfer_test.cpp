// File > Import and File > Export in the window: the import dialog shows
// what the export file holds before anything is written, the result names
// what was skipped and offers to wipe the file; the export warns first and
// never replaces a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/window/import_dialog.h"
#include "host/window/main_window.h"
#include "tests/host/window_fixtures.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

using host::ImportDialog;
using kwtest::ModalAnswers;
using kwtest::OpenWindow;

// The stream is a temporary, closed at the end of the statement, so the text is on disk before the
// next line runs. Binary mode keeps the "\r\n" endings as written.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file byte for byte; a path that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// 25 logins of a browser's export, one of them twice, and a row of nothing.
std::string BrowserExport() {
  std::string csv = "name,url,username,password,note\r\n";
  for (int i = 1; i <= 25; ++i) {
    const std::string n = std::to_string(i);
    csv += "Site " + n + ",https://site" + n + ".example/login,user" + n + ",Secret-pw-" + n + ",\r\n";
    if (i == 3) csv += ",,,,\r\n";
  }
  // Site 7 again: 26 records to import, one of which is already in the database once the first
  // Site 7 is in.
  csv += "Site 7,https://site7.example/login,user7,Secret-pw-7,\r\n";
  return csv;
}

// What the import dialog showed when it came up.
struct ShownPreview {
  // What is read from the dialog: the count label, the preview's row count and cell texts, the
  // left-out text and its visibility, and whether Import is enabled.
  QString count;
  int rows = 0;
  QString leftOut;
  bool leftOutVisible = false;
  bool importEnabled = false;
  QStringList cells;
};

ShownPreview ReadPreview(ImportDialog& dialog) {
  ShownPreview shown;
  shown.count = dialog.findChild<QLabel*>("count")->text();
  auto* table = dialog.findChild<QTableWidget*>("preview");
  shown.rows = table->rowCount();
  for (int row = 0; row < table->rowCount(); ++row)
    for (int column = 0; column < table->columnCount(); ++column)
      if (QTableWidgetItem* item = table->item(row, column)) shown.cells << item->text();
  auto* leftOut = dialog.findChild<QPlainTextEdit*>("leftOut");
  shown.leftOut = leftOut->toPlainText();
  // Visibility relative to the dialog, so the result does not depend on whether the dialog itself
  // is on screen.
  shown.leftOutVisible = leftOut->isVisibleTo(&dialog);
  shown.importEnabled = dialog.findChild<QPushButton*>("ok")->isEnabled();
  return shown;
}

TEST(WindowTransfer, ImportPreviewsTheFileThenImportsIntoTheFolderAndWipesTheFileOnYes) {
  kwtest::TempDir dir;
  const std::string db = kwtest::CopyOfImage(dir, "Passwords.zorvik");
  const std::string file = dir.File("logins.csv");
  WriteFile(file, BrowserExport());
  // The object count before the import; 25 more are expected afterwards.
  const int before = kwtest::QueryInt(db, "SELECT count(*) FROM object");
  OpenWindow open(db);

  ShownPreview shown;
  // Platform message boxes go to this recorder, not to ModalAnswers. Yes answers the closing
  // question, which offers to wipe the file.
  kwtest::MessageBoxRecorder boxes;
  boxes.Answer(platform::IDYES);
  {
    ModalAnswers answers([&](QWidget& modal) {
      auto* dialog = qobject_cast<ImportDialog*>(&modal);
      if (dialog == nullptr) return kwtest::Reject(modal);
      shown = ReadPreview(*dialog);
      // The target folder typed into the dialog; the result message names it.
      dialog->findChild<QLineEdit*>("folder")->setText("Moved in");
      kwtest::RenderIfAsked(*dialog, "import-logins");
      dialog->findChild<QPushButton*>("ok")->click();
    });
    EXPECT_TRUE(open.window.ImportLoginsFrom(QString::fromStdString(file)));
    // Only the import dialog was a Qt modal window; the result box went to boxes.
    EXPECT_EQ(answers.titles.size(), 1u);
  }
  // 26 is the 25 sites plus the repeated Site 7; the empty record is the one left out.
  EXPECT_TRUE(
      shown.count.startsWith("26 logins to import (Chromium CSV); the first 20 are shown; 1 record is "
                             "left out"))
      << shown.count.toStdString();
  // Twenty-six logins, but the preview holds only kPreviewRows rows, the first 20.
  EXPECT_EQ(shown.rows, ImportDialog::kPreviewRows);
  EXPECT_TRUE(shown.cells.contains("https://site20.example/login"));
  // The password column says "set" instead of the value; no cell may hold any "Secret-pw" text.
  EXPECT_TRUE(shown.cells.contains("set"));
  for (const QString& cell : shown.cells) EXPECT_FALSE(cell.contains("Secret-pw")) << cell.toStdString();
  EXPECT_TRUE(shown.leftOutVisible);
  EXPECT_EQ(shown.leftOut, "line 5: no user name, password or address");
  EXPECT_TRUE(shown.importEnabled);

  ASSERT_EQ(boxes.shown.size(), 1u);
  const std::string& said = boxes.shown[0].text;
  // 25 imported; the second Site 7 was skipped as already present.
  EXPECT_NE(said.find("25 logins were imported into Moved in. 1 was here already and was skipped."),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("line 5: no user name, password or address"), std::string::npos) << said;
  EXPECT_NE(said.find("holds every password in the clear. Wipe it now?"), std::string::npos) << said;
  EXPECT_EQ(kwtest::QueryInt(db, "SELECT count(*) FROM object"), before + 25);
  // Yes to the wipe question removed the CSV file.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(WindowTransfer, AFileOfNoKnownFormatCannotBeImportedAndIsLeftAlone) {
  kwtest::TempDir dir;
  const std::string db = kwtest::CopyOfImage(dir, "Passwords.zorvik");
  const std::string file = dir.File("notes.txt");
  WriteFile(file, "just some notes\nand more\n");
  OpenWindow open(db);
  ShownPreview shown;
  ShownPreview forced;
  kwtest::MessageBoxRecorder boxes;
  {
    ModalAnswers answers([&](QWidget& modal) {
      auto* dialog = qobject_cast<ImportDialog*>(&modal);
      if (dialog == nullptr) return kwtest::Reject(modal);
      shown = ReadPreview(*dialog);
      auto* format = dialog->findChild<QComboBox*>("format");
      // Forces a format by its data key. The notes still cannot be read as that format, so Import
      // stays disabled.
      format->setCurrentIndex(format->findData("vault-json"));
      forced = ReadPreview(*dialog);
      dialog->findChild<QPushButton*>("ok")->click();  // disabled: nothing happens
      // The disabled button did nothing, so the dialog is closed by rejecting it.
      kwtest::Reject(*dialog);
    });
    EXPECT_FALSE(open.window.ImportLoginsFrom(QString::fromStdString(file)));
  }
  EXPECT_TRUE(shown.count.contains("no known export")) << shown.count.toStdString();
  EXPECT_EQ(shown.rows, 0);
  EXPECT_FALSE(shown.importEnabled);
  EXPECT_FALSE(forced.importEnabled);
  EXPECT_FALSE(forced.count.isEmpty());
  // Rejecting the dialog ends the import with no message and no offer to wipe the file.
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(WindowTransfer, ExportWarnsFirstWritesAFileOnlyItsOwnerReadsAndNeverReplacesOne) {
  kwtest::TempDir dir;
  const std::string db = kwtest::CopyOfImage(dir, "Passwords.zorvik");
  const std::string logins = dir.File("logins.csv");
  // The fresh database gets these 25 logins first, so the export has passwords to write.
  WriteFile(logins, BrowserExport());
  const std::string out = dir.File("out.csv");
  OpenWindow open(db);
  {
    kwtest::MessageBoxRecorder boxes;
    boxes.Answer(platform::IDYES);
    ModalAnswers answers([](QWidget& modal) {
      if (auto* dialog = qobject_cast<ImportDialog*>(&modal))
        dialog->findChild<QPushButton*>("ok")->click();
      else
        kwtest::Reject(modal);
    });
    ASSERT_TRUE(open.window.ImportLoginsFrom(QString::fromStdString(logins)));
  }

  kwtest::MessageBoxRecorder boxes;
  // No to the warning: the export returns false and writes nothing.
  boxes.Answer(platform::IDNO);
  EXPECT_FALSE(open.window.ExportLoginsTo(QString::fromStdString(out)));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("every password of the database in the clear"), std::string::npos);
  // 0xF0F keeps the button-set and default-button bits of the style: Yes and No, with the second
  // button, No, as the default.
  EXPECT_EQ(boxes.shown[0].style & 0xF0F, platform::MB_YESNO | platform::MB_DEFBUTTON2);
  EXPECT_FALSE(std::filesystem::exists(out));

  boxes.Answer(platform::IDYES);
  EXPECT_TRUE(open.window.ExportLoginsTo(QString::fromStdString(out)));
  // Three boxes in all: the first warning (answered No), this warning, and the result.
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_NE(boxes.shown[2].text.find("25 logins were written to"), std::string::npos) << boxes.shown[2].text;
  struct stat info {};
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  // Permission bits 0600: only the owner may read and write the file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string csv = ReadFile(out);
  // rfind from position 0 checks that the file starts with this header.
  EXPECT_EQ(csv.rfind("\"Group\",\"Title\",\"Username\",\"Password\"", 0), 0u) << csv.substr(0, 80);
  EXPECT_NE(csv.find("Secret-pw-25"), std::string::npos);

  boxes.Answer(platform::IDYES);
  // The same path again: the export refuses because the file exists.
  EXPECT_FALSE(open.window.ExportLoginsTo(QString::fromStdString(out)));
  // This warning and the refusal are boxes 4 and 5.
  ASSERT_EQ(boxes.shown.size(), 5u);
  EXPECT_NE(boxes.shown[4].text.find("never replaced"), std::string::npos) << boxes.shown[4].text;
  // The existing file is byte for byte unchanged.
  EXPECT_EQ(ReadFile(out), csv);
}

}  // namespace
