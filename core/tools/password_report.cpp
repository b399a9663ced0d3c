/*
 * Builds the password health report and its tab-separated text form. ReadPasswordReport collects
 * the folders of the user's folder tree, minus the recycle bin's subtree, and walks every object
 * in those folders in id order. For each non-empty password it records the strength, the dates and
 * the date classes, then wipes the plaintext. Equal passwords are found by grouping keyed digests
 * made for this one report, and the reused bit is added after all objects are read.
 * FormatPasswordReportLines then writes a line only for objects that fell into some class.
 */
#include "core/tools/password_report.h"

#include <sodium.h>

#include <array>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "core/browse/browse_rules.h"
#include "core/browse/folder_tree.h"
#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/frame/kwstring.h"
#include "core/tools/password_generator.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

using Digest = std::array<unsigned char, crypto_generichash_BYTES>;

// Tells equal passwords apart from different ones without keeping them: a
// keyed BLAKE2b digest under a key drawn for this one report, so that the
// digests say nothing once the report is done. The key is wiped with it.
class PasswordDigests {
 public:
  PasswordDigests() {
    // sodium_init returns a negative value only on failure; a return of 1, meaning the library was
    // already started, is accepted.
    if (sodium_init() < 0) throw std::runtime_error("the cryptographic library could not start");
    // A fresh random key for each instance, so digests from separate reports cannot be compared.
    crypto_generichash_keygen(key_.data());
  }
  ~PasswordDigests() { sodium_memzero(key_.data(), key_.size()); }
  PasswordDigests(const PasswordDigests&) = delete;
  PasswordDigests& operator=(const PasswordDigests&) = delete;

  Digest Of(const std::string& password) const {
    Digest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(password.data()),
                       password.size(), key_.data(), key_.size());
    return digest;
  }

 private:
  std::array<unsigned char, crypto_generichash_KEYBYTES> key_{};
};

std::time_t ReadDate(db::Database& db, int objectId, int fieldId, const ValueKeys& keys) {
  std::time_t when = 0;
  // A missing field, or a date that ParseStoredDate rejects, reads as 0, which DateClasses treats
  // as having no date.
  return ParseStoredDate(db::ReadFieldValue(db, objectId, fieldId, keys), when) ? when : 0;
}

// The classes that go by the dates.
int DateClasses(const ReportedObject& object, std::time_t now) {
  int classes = 0;
  // With kOldAfterDays at 365, a password modified exactly 365 days ago or earlier is old; one
  // modified 364 days ago is not.
  if (object.modified != 0 && now - object.modified >= kOldAfterDays * kDay) classes |= kPasswordOld;
  // Expired and expiring exclude each other: an expiry exactly at now is expired, one 30 days
  // ahead is expiring, and one 31 days ahead is neither.
  if (object.expiry != 0 && object.expiry <= now) classes |= kPasswordExpired;
  if (object.expiry > now && object.expiry - now <= kExpiringWithinDays * kDay) classes |= kPasswordExpiring;
  return classes;
}

std::string DayText(std::time_t when) {
  if (when == 0) return "";
  std::tm parts{};
  // Uses UTC, to match how the dates are read. "yyyy-mm-dd" takes 10 characters plus the
  // terminator, which fits in the 16-byte buffer.
  gmtime_r(&when, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

std::string ClassNames(int classes) {
  std::string names;
  // Names follow the order of kPasswordClasses, so classes 6 gives "reused,old".
  for (const int passwordClass : kPasswordClasses) {
    if ((classes & passwordClass) == 0) continue;
    if (!names.empty()) names += ',';
    names += PasswordClassName(passwordClass);
  }
  return names;
}

}  // namespace

const char* PasswordClassName(int passwordClass) {
  // Only single bits have names; a combination such as 3 gives "".
  switch (passwordClass) {
    case kPasswordWeak:
      return "weak";
    case kPasswordReused:
      return "reused";
    case kPasswordOld:
      return "old";
    case kPasswordExpired:
      return "expired";
    case kPasswordExpiring:
      return "expiring";
    default:
      return "";
  }
}

int PasswordReport::Count(int passwordClass) const {
  int count = 0;
  for (const ReportedObject& object : objects)
    if ((object.classes & passwordClass) != 0) ++count;
  return count;
}

namespace db {

PasswordReport ReadPasswordReport(Database& db, int userId, const std::string& userKey, std::time_t now) {
  std::unordered_map<int, std::string> folderNames;
  for (const FolderRow& row : ReadFolderTree(db, userId, userKey).rows) folderNames[row.folderId] = row.name;
  const int bin = FindRecycleBin(db);
  // Only a positive bin id is looked up, and then the bin's folders and their subfolders are
  // removed from the visible set.
  if (bin > 0)
    for (const int folderId : FolderSubtree(db, bin)) folderNames.erase(folderId);

  std::vector<std::pair<int, int>> seen;
  // Objects whose folder is not in folderNames (not visible, or in the bin) are skipped; ORDER BY
  // keeps report.objects in object id order.
  for (Query q = db.ExecQuery("SELECT object_id, folder_id FROM object ORDER BY object_id;"); !q.Eof();
       q.NextRow())
    if (folderNames.count(q.GetInt(1)) != 0) seen.emplace_back(q.GetInt(0), q.GetInt(1));

  const ValueKeys keys(userKey);
  const PasswordDigests digests;
  std::map<Digest, std::vector<size_t>> byDigest;
  PasswordReport report;
  for (const auto& [objectId, folderId] : seen) {
    std::string password = ReadFieldValue(db, objectId, kFieldPassword, keys);
    // An absent or empty password produces no entry at all.
    if (password.empty()) continue;
    ReportedObject& object = report.objects.emplace_back();
    object.objectId = objectId;
    object.folderId = folderId;
    object.folderName = folderNames[folderId];
    object.name = ReadFieldValue(db, objectId, kFieldSubject, keys);
    object.bits = PasswordStrengthBits(password);
    // Stores an index, not a reference, because later emplace_back calls may move the objects.
    byDigest[digests.Of(password)].push_back(report.objects.size() - 1);
    // The plaintext is wiped as soon as its bits and digest are taken; nothing after this needs
    // it.
    platform::WipeString(password);
    object.modified = ReadDate(db, objectId, kFieldModified, keys);
    object.expiry = ReadDate(db, objectId, kFieldExpiry, keys);
    object.classes = DateClasses(object, now);
    // For example, 10 characters of letters and digits give a pool of 62, and 10 × log2 62 ≈ 59.5
    // rounds down to 59, which is below 60 and so weak.
    if (object.bits < kWeakBelowBits) object.classes |= kPasswordWeak;
  }
  // Reuse can be decided only after all digests are in; each group of two or more marks every one
  // of its members.
  for (const auto& [digest, indexes] : byDigest)
    if (indexes.size() > 1)
      for (const size_t index : indexes) report.objects[index].classes |= kPasswordReused;
  return report;
}

}  // namespace db

std::string FormatPasswordReportLines(const PasswordReport& report) {
  // "checked" counts every reported object, healthy ones included, but only objects with some
  // class get a line.
  std::string lines = "checked\t" + std::to_string(report.objects.size()) + "\n";
  for (const ReportedObject& object : report.objects) {
    if (object.classes == 0) continue;
    lines += std::to_string(object.objectId) + "\t" + std::to_string(object.folderId) + "\t" +
             ClassNames(object.classes) + "\t" + std::to_string(object.bits) + "\t" +
             DayText(object.modified) + "\t" + DayText(object.expiry) + "\t" + EscapeLineValue(object.name) +
             "\t" + EscapeLineValue(object.folderName) + "\n";
  }
  return lines;
}

}  // namespace keyward
