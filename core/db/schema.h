#pragma once
// The password database format at schema version 17: table and trigger
// definitions (stored in the file, so written exactly once, here), and the
// built-in templates and fields.
#include <string>
#include <vector>

namespace keyward::schema {

inline constexpr int kCurrentVersion = 17;

// Tables present since the first version; the upgrade chain never makes them.
extern const std::vector<std::string> kBaseTables;

// Tables and triggers the upgrade steps create; a new file holds the same texts.
extern const char kCreateBookmarks[];         // version 6
extern const char kCreateSearchHistory[];     // version 11
extern const char kCreateWebformParam[];      // version 12
extern const char kCreateFiles[];             // version 13
extern const char kCreateLogfile[];           // version 14
extern const char kCreateTemplateFields[];    // version 15 (its final form)
extern const char kTriggerDeleteUserV11[];    // version 11
extern const char kTriggerDeleteUser[];       // version 12 on
extern const char kTriggerDeleteObjectV12[];  // version 12
extern const char kTriggerDeleteObject[];     // version 13 on
extern const char kTriggerDeleteFolder[];     // version 15 on

// Every table and trigger of a current file, in creation order.
std::vector<std::string> CurrentSchema();

struct BuiltinField {
  int id;
  const char* type;
  int isEncrypted;  // 1 user key, 0 data key
  int isPopupMenu;
  int isList;
  int listOrder;
  int icon;
  std::string name;
};

// Fields 1 to 150 as a current file holds them.
std::vector<BuiltinField> BuiltinFields();

struct BuiltinTemplate {
  int id;
  int icon;
  std::string name;
  std::vector<int> fields;  // ascending field ids
  // The export switches template.custom_1..3: set on the templates that
  // existed when version 15 added them (1 to 7), absent on 8 and 9.
  bool exportSwitches;
  // template_fields export positions: numbered per template at version 15
  // (1, 2, ... by field id) for 1 to 7; none for 8 and 9.
  bool numberedFields;
};

std::vector<BuiltinTemplate> BuiltinTemplates();

// The rights string of a new or upgraded user (all rights of an ordinary user).
inline constexpr char kDefaultRights[] = "1/1/1/1/0/1/0/0/0/0/0";

}  // namespace keyward::schema
