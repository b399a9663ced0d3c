// Exports of the desktop program's secret service.
#include <string>
#include <utility>

#include "core/browse/browse_rules.h"
#include "core/db/event_log.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/secrets/secret_items.h"
#include "keyward/keyward.h"
#include "platform/secure_memory.h"

namespace {

using keyward::Arg;
using keyward::GuardExport;

// An item that is not there is an answer for the program that asked, not
// a message for the person at the desktop; database errors are reported.
constexpr int kNoSuchItem = 2;

// A BrowseError, an item not in the folder, becomes kNoSuchItem without a report; a database error
// is reported with the export's name and gives failure; any other exception leaves for the guard
// around this call.
template <typename Body>
int Reporting(const char* exportName, int failure, Body&& body) {
  try {
    return body();
  } catch (const keyward::BrowseError&) {
    return kNoSuchItem;
  } catch (const keyward::db::DbException& e) {
    keyward::ReportDbError(keyward::ReportForm::DatabaseError, e,
                           std::string(" in proc. ") + exportName + ".");
  }
  // Reached only after a reported database error.
  return failure;
}

// Converts the C strings with Arg and hands over to keyward::OpenRecording with the caller's
// rights.
keyward::db::Database OpenRecording(const char* database_path, const char* user_key, int user_id,
                                    const int* rights) {
  return keyward::OpenRecording(Arg(database_path), Arg(user_key), user_id, rights);
}

// names and values are parallel arrays of count entries each; a count of zero or below gives no
// attributes.
keyward::SecretAttributes Attributes(int count, const char* const* names, const char* const* values) {
  keyward::SecretAttributes attributes;
  for (int i = 0; i < count; ++i) attributes.emplace_back(Arg(names[i]), Arg(values[i]));
  return attributes;
}

}  // namespace

extern "C" {

KW_API int KwFindSecretFolder(const char* database_path, const char* user_key, int user_id, const int* rights,
                              const char* name, int make) {
  // -1 is the failure value because 0 already means not found and not made, and -kRefusedRight
  // means a refused create.
  return GuardExport("KwFindSecretFolder", -1, [&] {
    return Reporting("KwFindSecretFolder", -1, [&] {
      keyward::db::Database db(keyward::PathOrCurrent(Arg(database_path)));
      return keyward::db::FindSecretFolder(db, user_id, Arg(user_key), rights, Arg(name), make != 0);
    });
  });
}

KW_API int KwListSecretItems(const char* database_path, const char* user_key, int user_id, int folder_id,
                             KwString* lines) {
  return GuardExport("KwListSecretItems", 0, [&] {
    return Reporting("KwListSecretItems", 0, [&] {
      keyward::db::Database db(keyward::PathOrCurrent(Arg(database_path)));
      keyward::Assign(lines, keyward::FormatSecretItemLines(
                                 keyward::db::ReadSecretItems(db, Arg(user_key), user_id, folder_id)));
      return 1;
    });
  });
}

KW_API int KwStoreSecretItem(const char* database_path, const char* user_key, int user_id, const int* rights,
                             int folder_id, const char* label, int attribute_count, const char* const* names,
                             const char* const* values, const char* secret, int replace, int* object_id) {
  return GuardExport("KwStoreSecretItem", 0, [&] {
    return Reporting("KwStoreSecretItem", 0, [&] {
      // The secret is held in a named string so it can be wiped once the store returns.
      keyward::db::Database db = OpenRecording(database_path, user_key, user_id, rights);
      std::string value = Arg(secret);
      int stored = 0;
      const int result = keyward::db::StoreSecretItem(db, user_id, Arg(user_key), rights, folder_id,
                                                      Arg(label), Attributes(attribute_count, names, values),
                                                      value, replace != 0, &stored);
      platform::WipeString(value);
      // object_id is written for a made or replaced item and left as the caller set it on a
      // refusal.
      if (result != keyward::kRefusedRight) keyward::Assign(object_id, stored);
      return result;
    });
  });
}

KW_API int KwChangeSecretItem(const char* database_path, const char* user_key, int user_id, const int* rights,
                              int folder_id, int object_id, const char* label, int attribute_count,
                              const char* const* names, const char* const* values, const char* secret) {
  return GuardExport("KwChangeSecretItem", 0, [&] {
    return Reporting("KwChangeSecretItem", 0, [&] {
      keyward::db::Database db = OpenRecording(database_path, user_key, user_id, rights);
      const std::string newLabel = Arg(label);
      const keyward::SecretAttributes attributes = Attributes(attribute_count, names, values);
      std::string newSecret = Arg(secret);
      keyward::db::SecretItemChange change;
      // A null label or secret keeps the old one, and a negative attribute_count keeps the old
      // attributes; a count of 0 gives an empty list, which deletes every attribute the item has.
      if (label != nullptr) change.label = &newLabel;
      if (attribute_count >= 0) change.attributes = &attributes;
      if (secret != nullptr) change.secret = &newSecret;
      const int result =
          keyward::db::ChangeSecretItem(db, user_id, Arg(user_key), rights, folder_id, object_id, change);
      platform::WipeString(newSecret);
      return result;
    });
  });
}

KW_API int KwReadSecretItemSecret(const char* database_path, const char* user_key, int user_id, int folder_id,
                                  int object_id, const char* client, KwString* secret) {
  return GuardExport("KwReadSecretItemSecret", 0, [&] {
    return Reporting("KwReadSecretItemSecret", 0, [&] {
      // Null rights: reading a secret is not checked against a right here, but
      // ReadSecretItemSecret records it in the event log.
      keyward::db::Database db = OpenRecording(database_path, user_key, user_id, nullptr);
      std::string value =
          keyward::db::ReadSecretItemSecret(db, user_id, Arg(user_key), folder_id, object_id, Arg(client));
      // The secret is copied to the caller's string before the local copy is wiped.
      keyward::Assign(secret, value);
      platform::WipeString(value);
      return 1;
    });
  });
}

}  // extern "C"
