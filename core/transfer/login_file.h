#pragma once
// Logins read from another program's export, before any of them is written.
#include <string>
#include <vector>

namespace keyward {

// The export shapes read; their keys are what users type after --format.
enum class LoginFormat { Unknown, Chromium, Firefox, GroupedCsv, VaultJson };

// "chromium", "firefox", "grouped-csv", "vault-json"; "" for Unknown.
std::string FormatKey(LoginFormat format);
// Unknown for a key that names none.
LoginFormat FormatOfKey(const std::string& key);

struct ImportedField {
  std::string name;
  std::string value;
  std::string type;  // kFieldTypeString, kFieldTypePassword, kFieldTypeOneTimeCode
};

struct ImportedLogin {
  int line = 0;  // where the record starts (the item's number in a JSON file)
  std::string name;
  std::string userName;
  std::string password;
  std::string url;
  std::string notes;
  std::vector<std::string> folderPath;  // nested folder names, outermost first
  std::vector<ImportedField> fields;
};

struct BadRow {
  int line = 0;
  std::string reason;
};

struct LoginFile {
  LoginFormat format = LoginFormat::Unknown;
  std::vector<ImportedLogin> logins;
  std::vector<BadRow> badRows;
  std::string problem;  // why nothing can be read; "" when the format was known
};

// The whole file into text, sized once so that no stray copy of it is left
// in freed memory. false when it cannot be read.
bool ReadExportText(const std::string& path, std::string& text);

// Reads the export's bytes; a format other than Unknown skips recognising
// it. Never throws for bad content: problem says why nothing was read.
LoginFile ReadLoginFile(const std::string& text, LoginFormat format);

// "A/B" as the folders A and B, empty pieces left out.
std::vector<std::string> SplitFolderPath(const std::string& path);

// Adds the one-time code secret (if any) as the login's "totp" field once it
// is found usable; false with the reason when it is not. The secret passed
// is wiped.
bool AddOneTimeCode(ImportedLogin& login, std::string& secret, std::string& reason);

// Overwrites every secret the logins hold.
void WipeLogins(LoginFile& file);

}  // namespace keyward
