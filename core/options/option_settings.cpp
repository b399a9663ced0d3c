/*
 * Holds the table of option keys and each page's read and write of the settings file. Every read
 * and write first points the settings layer at the program's own file, because that choice is
 * process-wide state that other callers also set. Reads go through StoredValue, which turns a
 * missing key into the default and a bad value into nothing. Writes go through
 * WriteOptionIfChanged, which compares against what the page read. Hotkey slots are built on
 * demand as IntOptions whose key names live in one static table.
 */
#include "core/options/option_settings.h"

#include <charconv>
#include <optional>

#include "core/frame/constants.h"
#include "core/frame/settings.h"

namespace keyward {

namespace options {

// Each row gives section, key, default, minimum and maximum; a stored value outside
// minimum..maximum reads as the default, so "brwmode=7" reads as 1.
const IntOption kBrowserMode{kSectionOptions, "brwmode", 1, 1, 3};
const TextOption kBrowserPath{kSectionOptions, "brwpath"};
const IntOption kAssociateExtension{kSectionOptions, "regext", 1, 0, 1};
const IntOption kMinimizeToTray{kSectionOptions, "systray", 1, 0, 1};
const IntOption kGridLines{kSectionOptions, "gridline", 1, 0, 1};
const IntOption kLoadFile{kSectionOptions, "loadfile", 2, 1, 3};
const TextOption kStartupDatabase{kSectionOptions, "dbpath"};
const IntOption kStartMode{kSectionOptions, "startmode", 1, 1, 2};
const IntOption kAutorun{kSectionOptions, "autorun", 1, 0, 1};
const TextOption kToolbarDatabase{kSectionOptions, "iedbpath"};
const IntOption kEscAction{kSectionOptions, "escclick", 2, 1, 3};
const IntOption kClearClipboardAtExit{kSectionOptions, "clearcbwhenexit", 0, 0, 1};
const IntOption kClearClipboardAtMinimize{kSectionOptions, "clearcbwhenninimize", 0, 0, 1};
const IntOption kLockAtMinimize{kSectionOptions, "lockwhenminimize", 0, 0, 1};
const IntOption kAutoLock{kSectionOptions, "automaticlockout", 0, 0, 1};
const IntOption kLockoutSeconds{kSectionOptions, "lockouttime", 0, 0, 2000};
const IntOption kWipeCount{kSectionOptions, "wipecount", 3, 0, 100};
const IntOption kClearClipboardSeconds{kSectionOptions, "clearcbseconds", 30, 0, 3600};
const IntOption kSecretService{kSectionOptions, "secretservice", 0, 0, 1};
const TextOption kSecretServiceFolder{kSectionOptions, "ssfolder"};
const IntOption kHotkeysEnabled{kSectionGlobalHotkey, "enabled", 0, 0, 1};
const IntOption kBackupEnabled{kSectionBackUp, "backup", 1, 0, 1};
const TextOption kBackupPath{kSectionBackUp, "path"};
const IntOption kBackupCopies{kSectionBackUp, "backupnumber", 50, 0, 1000};

// Built once, on the first call, from the addresses of the rows above; text options and hotkey
// slots are not in it.
const std::vector<const IntOption*>& AllIntOptions() {
  static const std::vector<const IntOption*> all = {&kBrowserMode,
                                                    &kAssociateExtension,
                                                    &kMinimizeToTray,
                                                    &kGridLines,
                                                    &kLoadFile,
                                                    &kStartMode,
                                                    &kAutorun,
                                                    &kEscAction,
                                                    &kClearClipboardAtExit,
                                                    &kClearClipboardAtMinimize,
                                                    &kLockAtMinimize,
                                                    &kAutoLock,
                                                    &kLockoutSeconds,
                                                    &kWipeCount,
                                                    &kClearClipboardSeconds,
                                                    &kSecretService,
                                                    &kHotkeysEnabled,
                                                    &kBackupEnabled,
                                                    &kBackupCopies};
  return all;
}

}  // namespace options

namespace {

// The pages always edit the program's own settings file.
void UseProgramSettings() { SetSettingsFile(GetIniFilePath()); }

// The stored text as a whole decimal number; nothing for anything else.
std::optional<int> ParseWholeNumber(const std::string& text) {
  int value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars accepts no "+", so one leading "+" is skipped by hand: "+5" gives 5, while "+"
  // alone leaves empty text and fails.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  // Rejects text with anything after the number ("12abc", "5 "), leading spaces, empty text, and
  // values too large for int.
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

// A marker no stored value can equal (a value is one line of text).
constexpr char kMissing[] = "\n";

std::optional<int> StoredValue(const IntOption& option) {
  // Getting the marker back means the key is missing, which reads as the default and counts as
  // valid; an empty stored value is text and fails to parse.
  const std::string text = ReadSettingString(option.section, option.key, kMissing);
  if (text == kMissing) return option.defaultValue;
  const std::optional<int> value = ParseWholeNumber(text);
  // "-3" for an option whose range is 0..1 gives nothing; ReadOption turns that into the default
  // and StoredValueIsValid into false.
  if (!value || *value < option.minimum || *value > option.maximum) return std::nullopt;
  return value;
}

// The hotkey slot keys ("hotkey1" ... "lparam10"), made once: the options
// hold the key names by pointer.
struct SlotKeyNames {
  // Index 0 is unused so that slot numbers 1 to kHotkeySlots index the arrays directly; callers
  // pass only that range.
  std::string action[kHotkeySlots + 1], key[kHotkeySlots + 1], modifiers[kHotkeySlots + 1];
  SlotKeyNames() {
    for (int slot = 1; slot <= kHotkeySlots; ++slot) {
      action[slot] = "hotkey" + std::to_string(slot);
      key[slot] = "wparam" + std::to_string(slot);
      modifiers[slot] = "lparam" + std::to_string(slot);
    }
  }
};
// The names live in one static object, so the const char* keys handed out by the Slot functions
// stay valid after those IntOptions are gone.
const SlotKeyNames& SlotNames() {
  static const SlotKeyNames names;
  return names;
}

IntOption SlotAction(int slot) {
  // The range stops at kHotkeySuperPaste, so an unknown action reads as kHotkeyNone and ends the
  // list in ReadHotkeyOptions.
  return IntOption{kSectionGlobalHotkey, SlotNames().action[slot].c_str(), 0, 0, kHotkeySuperPaste};
}
IntOption SlotKey(int slot) {
  return IntOption{kSectionGlobalHotkey, SlotNames().key[slot].c_str(), 0, 0, 0xFFFF};
}
IntOption SlotModifiers(int slot) {
  return IntOption{kSectionGlobalHotkey, SlotNames().modifiers[slot].c_str(), 0, 0, 0xFFFF};
}

Hotkey ReadSlot(int slot) {
  return Hotkey{ReadOption(SlotAction(slot)), ReadOption(SlotKey(slot)), ReadOption(SlotModifiers(slot))};
}

// Writes a slot where it differs from the file as it is now: "&Restore
// defaults" may have rewritten the slots since the page read them.
void WriteSlot(int slot, const Hotkey& hotkey) {
  const Hotkey stored = ReadSlot(slot);
  // Each of the three keys is compared and written on its own, so a slot that differs only in its
  // modifiers rewrites only that key.
  WriteOptionIfChanged(SlotAction(slot), hotkey.action, stored.action);
  WriteOptionIfChanged(SlotKey(slot), hotkey.virtualKey, stored.virtualKey);
  WriteOptionIfChanged(SlotModifiers(slot), hotkey.modifiers, stored.modifiers);
}

}  // namespace

int ReadOption(const IntOption& option) {
  UseProgramSettings();
  // value_or covers a bad stored value; StoredValue has already turned a missing one into the
  // default.
  return StoredValue(option).value_or(option.defaultValue);
}

std::string ReadOption(const TextOption& option) {
  UseProgramSettings();
  // A missing text key reads as "".
  return ReadSettingString(option.section, option.key, "");
}

bool StoredValueIsValid(const IntOption& option) {
  UseProgramSettings();
  return StoredValue(option).has_value();
}

void WriteOptionIfChanged(const IntOption& option, int value, int readValue) {
  // A bad stored value is rewritten even when the page kept it: "brwmode=7" reads as 1, and
  // writing 1 back repairs the file. A missing key counts as valid, so an unchanged default is not
  // written.
  if (value == readValue && StoredValueIsValid(option)) return;
  UseProgramSettings();
  WriteSettingInt(option.section, option.key, value);
}

void WriteOptionIfChanged(const TextOption& option, const std::string& value, const std::string& readValue) {
  // Text has no validity check; only a change from what the page read is written.
  if (value == readValue) return;
  UseProgramSettings();
  WriteSettingString(option.section, option.key, value);
}

GeneralOptions ReadGeneralOptions() {
  using namespace options;
  return GeneralOptions{ReadOption(kBrowserMode), ReadOption(kBrowserPath),
                        ReadOption(kAssociateExtension) != 0, ReadOption(kMinimizeToTray) != 0,
                        ReadOption(kGridLines) != 0};
}

void WriteGeneralOptions(const GeneralOptions& now, const GeneralOptions& asRead) {
  using namespace options;
  // The bool fields convert to 1 and 0 here.
  WriteOptionIfChanged(kGridLines, now.gridLines, asRead.gridLines);
  WriteOptionIfChanged(kAssociateExtension, now.associateExtension, asRead.associateExtension);
  WriteOptionIfChanged(kMinimizeToTray, now.minimizeToTray, asRead.minimizeToTray);
  WriteOptionIfChanged(kBrowserMode, now.browserMode, asRead.browserMode);
  WriteOptionIfChanged(kBrowserPath, now.browserPath, asRead.browserPath);
}

StartupOptions ReadStartupOptions() {
  using namespace options;
  return StartupOptions{ReadOption(kLoadFile), ReadOption(kStartupDatabase), ReadOption(kStartMode),
                        ReadOption(kAutorun) != 0};
}

void WriteStartupOptions(const StartupOptions& now, const StartupOptions& asRead) {
  using namespace options;
  WriteOptionIfChanged(kLoadFile, now.loadFile, asRead.loadFile);
  WriteOptionIfChanged(kStartMode, now.startMode, asRead.startMode);
  WriteOptionIfChanged(kAutorun, now.autorun, asRead.autorun);
  WriteOptionIfChanged(kStartupDatabase, now.databasePath, asRead.databasePath);
  // The toolbar database follows the start-up database only while it is empty: with "iedbpath"
  // empty and a databasePath of "/d/a.db", the comparison with "" differs and the path is written,
  // while an empty databasePath writes nothing.
  const std::string toolbarDatabase = ReadOption(kToolbarDatabase);
  if (toolbarDatabase.empty()) WriteOptionIfChanged(kToolbarDatabase, now.databasePath, toolbarDatabase);
}

KeyboardOptions ReadKeyboardOptions() { return KeyboardOptions{ReadOption(options::kEscAction)}; }

void WriteKeyboardOptions(const KeyboardOptions& now, const KeyboardOptions& asRead) {
  WriteOptionIfChanged(options::kEscAction, now.escAction, asRead.escAction);
}

SecurityOptions ReadSecurityOptions() {
  using namespace options;
  return SecurityOptions{ReadOption(kClearClipboardAtExit) != 0,
                         ReadOption(kClearClipboardAtMinimize) != 0,
                         ReadOption(kLockAtMinimize) != 0,
                         ReadOption(kAutoLock) != 0,
                         ReadOption(kLockoutSeconds),
                         ReadOption(kWipeCount),
                         ReadOption(kClearClipboardSeconds)};
}

void WriteSecurityOptions(const SecurityOptions& now, const SecurityOptions& asRead) {
  using namespace options;
  WriteOptionIfChanged(kClearClipboardAtExit, now.clearClipboardAtExit, asRead.clearClipboardAtExit);
  WriteOptionIfChanged(kClearClipboardAtMinimize, now.clearClipboardAtMinimize,
                       asRead.clearClipboardAtMinimize);
  WriteOptionIfChanged(kLockAtMinimize, now.lockAtMinimize, asRead.lockAtMinimize);
  WriteOptionIfChanged(kAutoLock, now.autoLock, asRead.autoLock);
  WriteOptionIfChanged(kLockoutSeconds, now.lockoutSeconds, asRead.lockoutSeconds);
  WriteOptionIfChanged(kWipeCount, now.wipeCount, asRead.wipeCount);
  WriteOptionIfChanged(kClearClipboardSeconds, now.clearClipboardSeconds, asRead.clearClipboardSeconds);
}

SecretServiceOptions ReadSecretServiceOptions() {
  SecretServiceOptions options;
  options.enabled = ReadOption(options::kSecretService) != 0;
  const std::string folder = ReadOption(options::kSecretServiceFolder);
  // An empty stored folder keeps the struct's default name, so the folder read here is never
  // empty.
  if (!folder.empty()) options.folder = folder;
  return options;
}

void WriteSecretServiceOptions(const SecretServiceOptions& now, const SecretServiceOptions& asRead) {
  WriteOptionIfChanged(options::kSecretService, now.enabled, asRead.enabled);
  // An empty folder is stored as the default name; since the read folder is never empty, clearing
  // a folder that was already the default writes nothing.
  WriteOptionIfChanged(options::kSecretServiceFolder,
                       now.folder.empty() ? kDefaultSecretServiceFolder : now.folder, asRead.folder);
}

HotkeyOptions ReadHotkeyOptions() {
  HotkeyOptions result;
  result.enabled = ReadOption(options::kHotkeysEnabled) != 0;
  for (int slot = 1; slot <= kHotkeySlots; ++slot) {
    const Hotkey hotkey = ReadSlot(slot);
    // A bad slot also reads its action as 0, so the list stops there, and slots after a gap are
    // not read.
    if (hotkey.action == kHotkeyNone) break;
    result.hotkeys.push_back(hotkey);
  }
  return result;
}

void WriteHotkeyOptions(const HotkeyOptions& now, const HotkeyOptions& asRead) {
  WriteOptionIfChanged(options::kHotkeysEnabled, now.enabled, asRead.enabled);
  for (int slot = 1; slot <= kHotkeySlots; ++slot) {
    const size_t index = static_cast<size_t>(slot - 1);
    // Slots past the list get Hotkey{} (0, 0, 0), so with two hotkeys, slots 3 to 10 are emptied
    // wherever they are not already; hotkeys past the tenth are never written. Only "enabled" is
    // compared with asRead, while the slots are compared with the file.
    WriteSlot(slot, index < now.hotkeys.size() ? now.hotkeys[index] : Hotkey{});
  }
}

void RestoreDefaultHotkeys() {
  for (int slot = 1; slot <= kHotkeySlots; ++slot) {
    // Every key of every slot is written whatever the file holds, without range checks or
    // comparison, so stale or bad slot values are all replaced.
    const Hotkey hotkey = slot == 1 ? kDefaultHotkey : Hotkey{};
    UseProgramSettings();
    WriteSettingInt(kSectionGlobalHotkey, SlotAction(slot).key, hotkey.action);
    WriteSettingInt(kSectionGlobalHotkey, SlotKey(slot).key, hotkey.virtualKey);
    WriteSettingInt(kSectionGlobalHotkey, SlotModifiers(slot).key, hotkey.modifiers);
  }
}

BackupOptions ReadBackupOptions() {
  using namespace options;
  return BackupOptions{ReadOption(kBackupEnabled) != 0, ReadOption(kBackupPath), ReadOption(kBackupCopies)};
}

void WriteBackupOptions(const BackupOptions& now, const BackupOptions& asRead) {
  using namespace options;
  WriteOptionIfChanged(kBackupEnabled, now.enabled, asRead.enabled);
  WriteOptionIfChanged(kBackupCopies, now.copies, asRead.copies);
  WriteOptionIfChanged(kBackupPath, now.path, asRead.path);
}

}  // namespace keyward
