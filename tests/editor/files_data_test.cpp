// What the files page reads and writes, without its widgets.
#include <gtest/gtest.h>

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/crypto/encryption.h"
#include "core/crypto/file_text.h"
#include "core/db/objects.h"
#include "core/editor/file_archive.h"
#include "core/editor/files_data.h"
#include "core/frame/session.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

namespace {

namespace fs = std::filesystem;
using keyward::CEncryption;
using keyward::GetFileResult;

constexpr char kUserKey[] = "user key";

std::string RandomBytes(size_t size, unsigned seed = 7) {
  // A fixed seed gives the same bytes on every run; each byte is the low 8 bits of one 32-bit
  // draw.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string Base64Lines(const std::string& bytes) {
  std::string text;
  // Encodes with line breaks every 72 characters; the StringSource owns the encoder, which owns
  // the sink, so nothing is freed by hand.
  CryptoPP::StringSource(bytes, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), true, 72));
  return text;
}

// The text form as the whole-value functions make it.
std::string PlainTextForm(const std::string& bytes) {
  // Encrypts the whole Base64 text at once, giving the reference that the piecewise encoder must
  // match byte for byte.
  CEncryption enc;
  enc.SetKey(kUserKey);
  return enc.Encrypt(Base64Lines(bytes));
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Sorted so the comparisons do not depend on directory iteration order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileSizeText, BytesKilobytesAndMegabytes) {
  const struct {
    uint64_t size;
    const char* text;
  } cases[] = {
      {0, "0 byte"},    {1000, "1000 byte"}, {1023, "1023 byte"},         {1024, "1.0 Kb"},
      {2048, "2.0 Kb"}, {1536, "1.5 Kb"},    {3 * 1024 * 1024, "3.0 Mb"}, {1024 * 1024 - 1, "1024.0 Kb"}};
  for (const auto& c : cases) EXPECT_EQ(keyward::FileSizeText(c.size), c.text) << c.size;
}

TEST(FileText, PiecesGiveTheTextOfTheWholeValueFunctions) {
  // 54 bytes encode to exactly one 72-character Base64 line, so 53, 54 and 55 fall just before, on
  // and after a line end; 0 checks the empty case.
  for (const size_t size : {0, 1, 2, 53, 54, 55, 1000, 4095, 300001}) {
    const std::string bytes = RandomBytes(size);
    std::string text;
    keyward::FileTextEncoder encoder(kUserKey, [&](const uint8_t* piece, size_t n) {
      text.append(reinterpret_cast<const char*>(piece), n);
    });
    // Uneven pieces, so that no piece lines up with a line or a block.
    for (size_t done = 0, step = 1; done < size; done += step, step = step * 3 + 1) {
      encoder.Put(reinterpret_cast<const uint8_t*>(bytes.data()) + done, std::min(step, size - done));
    }
    encoder.Finish();
    ASSERT_EQ(text, PlainTextForm(bytes)) << size;
    // TextSize gives the length of the text form from the plain size alone, without encoding.
    EXPECT_EQ(text.size(), keyward::FileTextEncoder::TextSize(size)) << size;

    std::string back;
    keyward::FileTextDecoder decoder(kUserKey, [&](const uint8_t* piece, size_t n) {
      back.append(reinterpret_cast<const char*>(piece), n);
    });
    // The decoder gets fixed 1000-character pieces, which also cut across lines and blocks.
    for (size_t done = 0; done < text.size(); done += 1000) {
      decoder.Put(reinterpret_cast<const uint8_t*>(text.data()) + done,
                  std::min<size_t>(1000, text.size() - done));
    }
    decoder.Finish();
    EXPECT_EQ(back, bytes) << size;
  }
}

class FilesData : public testing::Test {
 protected:
  void SetUp() override {
    keyward::CurrentSession().rights.fill(1);
    // Every test stores files on one fresh object made from template 5.
    object = keyward::CreateNewObject(5, 1);
    ASSERT_GT(object, 0);
    fs::create_directory(out);
  }
  // Clears the write hook so a failing write set by one test does not reach the next.
  void TearDown() override { keyward::SetFileWriteHook(nullptr); }

  // Stores a file of these bytes under name; its file id.
  int Put(const std::string& name, const std::string& bytes) {
    const std::string source = dir.File(name);
    kwtest::WriteFileBytes(source, bytes);
    const auto row = keyward::PutObjectFile(object, source, nullptr);
    // When storing fails, the last message box text is printed to show why.
    EXPECT_TRUE(row.has_value()) << (boxes.shown.empty() ? "" : boxes.shown.back().text);
    return row ? row->fileId : -1;
  }
  GetFileResult Get(int fileId, bool replace = true) {
    return keyward::GetObjectFile(
        fileId, out, [replace](const std::string&) { return replace; }, nullptr);
  }
  // The archive the row's value holds, decrypted by the whole-value functions.
  std::string StoredArchive(int fileId) {
    CEncryption enc;
    enc.SetKey(kUserKey);
    const std::string archive = dir.File("stored.zip");
    // Decrypts the row's value with the whole-value function into a file, giving the raw archive
    // to inspect.
    enc.DecryptToFile(kwtest::QueryText(path, "SELECT value FROM files WHERE file_id = ?", {fileId}),
                      archive);
    return kwtest::ReadFileBytes(archive);
  }
  int FileRows() { return kwtest::QueryInt(path, "SELECT count(*) FROM files"); }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, kUserKey, 1};
  kwtest::MessageBoxRecorder boxes;
  std::string out = dir.File("out");
  int object = -1;
};

TEST_F(FilesData, AZipFileIsStoredUncompressedAndComesBackIdentical) {
  const std::string bytes = RandomBytes(100000);
  const int id = Put("Bundle.ZIP", bytes);
  // custom_3 is "1" for a value that holds an archive; a row with 0 holds the file itself, as the
  // raw-value test below shows.
  EXPECT_EQ(kwtest::QueryText(path, "SELECT custom_3 FROM files WHERE file_id = ?", {id}), "1");
  const std::string archive = StoredArchive(id);
  const auto entries = keyward::ListArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "Bundle.ZIP");
  // Method 0 is ZIP's stored method: a ZIP file is packed without compressing it again.
  EXPECT_EQ(entries[0].method, 0);
  EXPECT_EQ(Get(id), GetFileResult::Written);
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/Bundle.ZIP"), bytes);
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"Bundle.ZIP"});
}

// The plain bytes pass through memory only: no temporary file anywhere, and
// the restored file is its owner's only.
TEST_F(FilesData, NoTemporaryFilesAndAPrivateResult) {
  const std::string temp = dir.File("tmp");
  fs::create_directory(temp);
  const char* saved = std::getenv("TMPDIR");
  const std::string previous = saved ? saved : "";
  // Points TMPDIR at an empty folder, so any temporary file made through it would show up there.
  setenv("TMPDIR", temp.c_str(), 1);
  const int id = Put("notes.txt", std::string(300000, 'n'));
  EXPECT_EQ(Get(id), GetFileResult::Written);
  // Restores TMPDIR, unsetting it when it was not set before.
  saved ? setenv("TMPDIR", previous.c_str(), 1) : unsetenv("TMPDIR");
  EXPECT_TRUE(FilesIn(temp).empty());
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"notes.txt"});
  // The restored file has no group or other permission bits.
  EXPECT_EQ(fs::status(out + "/notes.txt").permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
}

TEST_F(FilesData, AnOrdinaryFileIsDeflatedAndComesBackIdentical) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += "line " + std::to_string(i) + " of the notes\n";
  const int id = Put("notes.txt", bytes);
  const std::string archive = StoredArchive(id);
  const auto entries = keyward::ListArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
  ASSERT_EQ(entries.size(), 1u);
  // Method 8 is ZIP's deflate; the repeated lines shrink the archive below half the original size.
  EXPECT_EQ(entries[0].method, 8);
  EXPECT_LT(archive.size(), bytes.size() / 2);
  EXPECT_EQ(Get(id), GetFileResult::Written);
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/notes.txt"), bytes);
}

TEST_F(FilesData, ABackslashIsPartOfTheNameStoredAndRestored) {
  // On POSIX a backslash is an ordinary name character, so the name must come back as one file,
  // not as a folder and a file.
  const int id = Put("a\\b.txt", "both halves");
  ASSERT_GT(id, 0);
  EXPECT_EQ(keyward::LoadFileList(object).at(0).name, "a\\b.txt");
  const std::string archive = StoredArchive(id);
  EXPECT_EQ(keyward::ListArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size()).at(0).name,
            "a\\b.txt");
  EXPECT_EQ(Get(id), GetFileResult::Written);
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"a\\b.txt"});
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/a\\b.txt"), "both halves");
}

TEST_F(FilesData, ListShowsNameSizeAndDate) {
  Put("a.txt", std::string(2048, 'a'));
  const auto rows = keyward::LoadFileList(object);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "a.txt");
  // The size text matches FileSizeText, so 2048 bytes show as "2.0 Kb".
  EXPECT_EQ(rows[0].sizeText, "2.0 Kb");
  EXPECT_FALSE(rows[0].date.empty());
  EXPECT_EQ(kwtest::QueryText(path, "SELECT custom_4 FROM files"), "");
}

// A row written by another program: its archive's entry is named to climb
// out of the folder, and its stored name holds a path.
TEST_F(FilesData, EntryAndStoredNamesNeverWriteOutsideTheFolder) {
  const struct {
    const char* storedName;
    const char* entryName;
  } cases[] = {{"evil.txt", "../x"}, {"../../evil.txt", "/tmp/evil.txt"}, {"sub/evil.txt", "evil.txt"}};
  for (const auto& c : cases) {
    keyward::MemoryBuffer archive;
    const std::string bytes = "payload";
    size_t offset = 0;
    keyward::PackIntoArchive(
        c.entryName, bytes.size(), 0,
        [&](uint8_t* buffer, size_t size) {
          const size_t n = std::min(size, bytes.size() - offset);
          memcpy(buffer, bytes.data() + offset, n);
          offset += n;
          return n;
        },
        archive, nullptr);
    CEncryption enc;
    enc.SetKey(kUserKey);
    keyward::db::Database db(path);
    // The row is written directly, marked as holding an archive, to get names PutObjectFile would
    // never store.
    db.Execute(
        "INSERT INTO files (object_id, name, path, value, custom_1, custom_2, custom_3, custom_4) VALUES "
        "(?, ?, '', ?, '', '', 1, '')",
        {object, enc.Encrypt(c.storedName),
         PlainTextForm(std::string(reinterpret_cast<const char*>(archive.data()), archive.size()))});
    const int id = static_cast<int>(db.LastRowId());
    EXPECT_EQ(Get(id), GetFileResult::Written) << c.entryName;
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"evil.txt"}) << c.entryName;
    EXPECT_EQ(kwtest::ReadFileBytes(out + "/evil.txt"), bytes);
    EXPECT_FALSE(fs::exists(dir.File("x")));
    EXPECT_FALSE(fs::exists(dir.File("evil.txt")));
    EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
    // Removed after each case so the next case again finds only its own file in the folder.
    fs::remove(out + "/evil.txt");
  }
}

TEST_F(FilesData, AValueWithoutArchiveIsWrittenAsItIs) {
  CEncryption enc;
  enc.SetKey(kUserKey);
  keyward::db::Database db(path);
  db.Execute(
      "INSERT INTO files (object_id, name, path, value, custom_1, custom_2, custom_3, custom_4) VALUES "
      "(?, ?, '', ?, '', '', 0, '')",
      {object, enc.Encrypt("raw.bin"), PlainTextForm("raw bytes")});
  EXPECT_EQ(Get(static_cast<int>(db.LastRowId())), GetFileResult::Written);
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/raw.bin"), "raw bytes");
}

TEST_F(FilesData, AFailedWriteLeavesNoPartialFileAndSaysWhy) {
  // 3 MiB of random bytes, so the writing has to go past the 1 MiB limit set below.
  const int id = Put("big.bin", RandomBytes(3 << 20));
  kwtest::WriteFileBytes(out + "/big.bin", "the old file");
  size_t written = 0;
  keyward::SetFileWriteHook([&](int fd, const void* bytes, size_t size) -> ssize_t {
    // The hook fails the write once the total would pass 1 MiB, setting errno to ENOSPC as a full
    // disk does.
    if (written + size > (1 << 20)) {
      errno = ENOSPC;
      return -1;
    }
    written += size;
    return write(fd, bytes, size);
  });
  EXPECT_EQ(Get(id), GetFileResult::Failed);
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"big.bin"});
  // The existing file keeps its old contents: the failed restore never replaced it.
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/big.bin"), "the old file");
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The message names the file and gives the system's text for the errno.
  EXPECT_EQ(boxes.shown[0].text, "The file \"big.bin\" cannot be written: No space left on device.");
}

TEST_F(FilesData, ADamagedValueLeavesNoFileAndSaysSo) {
  // Both a value that is not the text form and an empty value are damaged; each round stores a new
  // row and then overwrites its value.
  for (const char* damage : {"not the text form at all", ""}) {
    const int id = Put("notes.txt", "some notes");
    keyward::db::Database(path).Execute("UPDATE files SET value = ? WHERE file_id = ?", {damage, id});
    boxes.shown.clear();
    EXPECT_EQ(Get(id), GetFileResult::Failed);
    EXPECT_TRUE(FilesIn(out).empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The stored file \"notes.txt\" is damaged and cannot be restored.");
  }
}

TEST_F(FilesData, AnUnwritableFolderIsReported) {
  const int id = Put("notes.txt", "some notes");
  kwtest::WriteFileBytes(dir.File("plain"), "a file, not a folder");
  for (const std::string& folder : {dir.File("missing"), dir.File("plain")}) {
    boxes.shown.clear();
    // Both a missing folder and a regular file used as a folder fail with one message; no replace
    // callback is given.
    EXPECT_EQ(keyward::GetObjectFile(id, folder, nullptr, nullptr), GetFileResult::Failed);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("cannot be written"), std::string::npos) << boxes.shown[0].text;
  }
  // The missing folder is not created by the attempt.
  EXPECT_FALSE(fs::exists(dir.File("missing")));
}

TEST_F(FilesData, NoKeepsTheExistingFile) {
  const int id = Put("notes.txt", "new notes");
  kwtest::WriteFileBytes(out + "/notes.txt", "old notes");
  std::vector<std::string> asked;
  EXPECT_EQ(keyward::GetObjectFile(
                id, out, [&](const std::string& name) { return asked.push_back(name), false; }, nullptr),
            GetFileResult::Declined);
  EXPECT_EQ(asked, std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/notes.txt"), "old notes");
  // The same row is restored again with true to show that the answer alone decided whether the
  // file was kept.
  EXPECT_EQ(Get(id, true), GetFileResult::Written);
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/notes.txt"), "new notes");
}

TEST_F(FilesData, CancelLeavesNoRowAndNoFile) {
  const std::string source = dir.File("big.bin");
  kwtest::WriteFileBytes(source, RandomBytes(4 << 20));
  for (const double cancelAt : {0.2, 0.7}) {
    // The progress callback gets the fraction done and cancels by returning false, here once 20%
    // and then 70% is reached.
    EXPECT_FALSE(keyward::PutObjectFile(object, source, [&](double f) { return f < cancelAt; }));
    EXPECT_EQ(FileRows(), 0);
  }
  const int id = Put("big.bin", kwtest::ReadFileBytes(source));
  for (const double cancelAt : {0.2, 0.7}) {
    EXPECT_EQ(keyward::GetObjectFile(id, out, nullptr, [&](double f) { return f < cancelAt; }),
              GetFileResult::Cancelled);
    EXPECT_TRUE(FilesIn(out).empty());
  }
  // Cancelling is not an error, so no message box is shown for either store or restore.
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FilesData, AMissingFileOrAFolderIsRefusedWithoutARow) {
  fs::create_directory(dir.File("folder"));
  // A named pipe is neither a regular file nor a folder, giving the third refusal message.
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string message;
  } cases[] = {{dir.File("gone.txt"),
                "The file \"" + dir.File("gone.txt") + "\" cannot be read: No such file or directory."},
               {dir.File("folder"), "\"" + dir.File("folder") + "\" is a folder, not a file."},
               {dir.File("pipe"), "\"" + dir.File("pipe") + "\" is not a file that can be stored."}};
  for (const auto& c : cases) {
    boxes.shown.clear();
    EXPECT_FALSE(keyward::PutObjectFile(object, c.path, nullptr));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, c.message);
  }
  EXPECT_EQ(FileRows(), 0);
}

TEST_F(FilesData, AnEmptyFileComesBackEmpty) {
  const int id = Put("empty", "");
  EXPECT_EQ(Get(id), GetFileResult::Written);
  // An empty file is still created, with size 0, not skipped.
  EXPECT_TRUE(fs::exists(out + "/empty"));
  EXPECT_EQ(fs::file_size(out + "/empty"), 0u);
}

TEST_F(FilesData, DeleteRemovesTheRow) {
  const int first = Put("a.txt", "a");
  const int second = Put("b.txt", "b");
  EXPECT_TRUE(keyward::DeleteObjectFile(first));
  EXPECT_EQ(FileRows(), 1);
  // Only the deleted row goes; the other file's row stays.
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT file_id FROM files"), second);
}

}  // namespace
