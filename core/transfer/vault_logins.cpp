/*
 * Reads the JSON vault export with Qt's JSON classes. ReadVaultLogins checks the document and maps
 * folder ids to names with FolderNames. It then turns each login-type item into an ImportedLogin
 * through ReadItem. An item that fails is wiped, removed and recorded as a bad row under its
 * one-based position. LooksLikeVaultJson is the test ReadLoginFile uses to choose this reader over
 * CSV.
 */
#include "core/transfer/vault_logins.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "core/db/object_fields.h"
#include "core/webforms/url_parts.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

// items[].type of a login; the other kinds (notes, cards, identities) are
// not logins and are left out.
constexpr int kItemLogin = 1;
// fields[].type of a hidden value.
constexpr int kCustomHidden = 1;

// A missing or non-string value gives "", as QJsonValue::toString does.
std::string Text(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).toString().toStdString();
}

QJsonDocument ParseJson(const std::string& text) {
  QJsonParseError error;
  // fromRawData wraps text's bytes without copying them, so the parse makes no unwiped copy of the
  // export.
  return QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
                                 &error);
}

std::map<std::string, std::string> FolderNames(const QJsonObject& root) {
  std::map<std::string, std::string> names;
  for (const QJsonValue& folder : root.value(QLatin1String("folders")).toArray())
    names[Text(folder.toObject(), "id")] = Text(folder.toObject(), "name");
  return names;
}

bool ReadItem(const QJsonObject& item, const std::map<std::string, std::string>& folders,
              ImportedLogin& login, std::string& reason) {
  const QJsonObject entry = item.value(QLatin1String("login")).toObject();
  login.name = Text(item, "name");
  login.notes = Text(item, "notes");
  login.userName = Text(entry, "username");
  login.password = Text(entry, "password");
  const QJsonArray uris = entry.value(QLatin1String("uris")).toArray();
  // Only the first address is kept.
  if (!uris.isEmpty()) login.url = Text(uris.first().toObject(), "uri");
  // An item with none of the three holds nothing to log in with, so it becomes a bad row.
  if (login.userName.empty() && login.password.empty() && login.url.empty()) {
    reason = "no user name, password or address";
    return false;
  }
  // An unnamed login is named after its address's host.
  if (login.name.empty()) login.name = webforms::HostOfAddress(login.url);
  const auto folder = folders.find(Text(item, "folderId"));
  if (folder != folders.end()) login.folderPath = SplitFolderPath(folder->second);
  for (const QJsonValue& value : item.value(QLatin1String("fields")).toArray()) {
    const QJsonObject field = value.toObject();
    const bool hidden = field.value(QLatin1String("type")).toInt() == kCustomHidden;
    login.fields.push_back(
        {Text(field, "name"), Text(field, "value"), hidden ? kFieldTypePassword : kFieldTypeString});
  }
  std::string otp = Text(entry, "totp");
  // The one-time code comes last, so on failure the reason names it and the caller drops the whole
  // login.
  return AddOneTimeCode(login, otp, reason);
}

}  // namespace

bool LooksLikeVaultJson(const std::string& text) {
  const QJsonDocument document = ParseJson(text);
  const QJsonObject root = document.object();
  return document.isObject() &&
         (root.value(QLatin1String("items")).isArray() || root.contains(QLatin1String("encrypted")));
}

void ReadVaultLogins(const std::string& text, LoginFile& file) {
  const QJsonDocument document = ParseJson(text);
  const QJsonObject root = document.object();
  if (root.value(QLatin1String("encrypted")).toBool()) {
    file.problem =
        "The file is an encrypted export: export the vault again without a password (unencrypted JSON), "
        "import it, then wipe it.";
    return;
  }
  if (!document.isObject() || !root.value(QLatin1String("items")).isArray()) {
    file.problem = "The file is not a JSON export with folders[] and items[].";
    return;
  }
  const auto folders = FolderNames(root);
  const QJsonArray items = root.value(QLatin1String("items")).toArray();
  // i counts every item, login or not, so line i+1 points to the item's place in items[].
  for (qsizetype i = 0; i < items.size(); ++i) {
    const QJsonObject item = items[i].toObject();
    if (item.value(QLatin1String("type")).toInt() != kItemLogin) continue;
    ImportedLogin& login = file.logins.emplace_back();
    login.line = static_cast<int>(i + 1);
    std::string reason;
    if (!ReadItem(item, folders, login, reason)) {
      platform::WipeString(login.password);
      for (ImportedField& field : login.fields) platform::WipeString(field.value);
      file.logins.pop_back();
      file.badRows.push_back({static_cast<int>(i + 1), reason});
    }
  }
}

}  // namespace keyward
