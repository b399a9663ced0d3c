#pragma once
// The settings that the options sheet edits: one table of every key of the
// pages with its section, default and range, and what each page reads and
// writes. A value that is missing, not a whole decimal number, or outside its
// range reads as the default. Writing stores only the keys whose value
// differs from what the page read (a bad stored value counts as differing),
// so a page that changes nothing leaves the file as it was.
#include <string>
#include <vector>

namespace keyward {

// An integer setting of the settings file.
struct IntOption {
  const char* section;
  const char* key;
  int defaultValue;
  int minimum;
  int maximum;
};

// A text setting of the settings file.
struct TextOption {
  const char* section;
  const char* key;
};

namespace options {

// "Options": General page.
extern const IntOption kBrowserMode;  // "brwmode": 1 default, 2 toolbar browser, 3 custom
extern const TextOption kBrowserPath;
extern const IntOption kAssociateExtension;
extern const IntOption kMinimizeToTray;
extern const IntOption kGridLines;
// "Options": Startup page.
extern const IntOption kLoadFile;  // 1 no file, 2 the last used, 3 the file of kStartupDatabase
extern const TextOption kStartupDatabase;
extern const IntOption kStartMode;  // 1 no action, 2 start in the notification area
extern const IntOption kAutorun;
extern const TextOption kToolbarDatabase;  // "iedbpath"
// "Options": Keyboard page.
extern const IntOption kEscAction;  // 1 exit, 2 minimise, 3 lock
// "Options": Security page.
extern const IntOption kClearClipboardAtExit;
extern const IntOption kClearClipboardAtMinimize;
extern const IntOption kLockAtMinimize;
extern const IntOption kAutoLock;
extern const IntOption kLockoutSeconds;
// Our own: seconds after which the desktop program clears a value it copied
// (0: never).
extern const IntOption kClearClipboardSeconds;
extern const IntOption kWipeCount;
// Our own: the desktop program serves other programs' secrets on the
// session bus (the Secret Service) from the objects of a folder under the
// root, named by "ssfolder" (kDefaultSecretServiceFolder when empty).
extern const IntOption kSecretService;
extern const TextOption kSecretServiceFolder;
// "Global Hotkey".
extern const IntOption kHotkeysEnabled;
// "BackUp".
extern const IntOption kBackupEnabled;
extern const TextOption kBackupPath;
extern const IntOption kBackupCopies;

// Every integer setting of the pages (the hotkey slots aside), in page order.
const std::vector<const IntOption*>& AllIntOptions();

}  // namespace options

// The value as stored, or the default when it is missing or bad.
int ReadOption(const IntOption& option);
std::string ReadOption(const TextOption& option);
// Whether the file holds a valid value for the key (missing counts as valid:
// the default stands for it).
bool StoredValueIsValid(const IntOption& option);

// Writes value unless it equals readValue and the stored value is valid.
void WriteOptionIfChanged(const IntOption& option, int value, int readValue);
void WriteOptionIfChanged(const TextOption& option, const std::string& value, const std::string& readValue);

// ---- The pages' settings --------------------------------------------------

struct GeneralOptions {
  int browserMode = 1;
  std::string browserPath;
  bool associateExtension = true;
  bool minimizeToTray = true;
  bool gridLines = true;
  bool operator==(const GeneralOptions&) const = default;
};
GeneralOptions ReadGeneralOptions();
void WriteGeneralOptions(const GeneralOptions& now, const GeneralOptions& asRead);

struct StartupOptions {
  int loadFile = 2;
  std::string databasePath;
  int startMode = 1;
  bool autorun = true;
  bool operator==(const StartupOptions&) const = default;
};
StartupOptions ReadStartupOptions();
// Also sets "iedbpath" to the start-up database when it is empty or missing;
// an "iedbpath" already set is never changed.
void WriteStartupOptions(const StartupOptions& now, const StartupOptions& asRead);

struct KeyboardOptions {
  int escAction = 2;
  bool operator==(const KeyboardOptions&) const = default;
};
KeyboardOptions ReadKeyboardOptions();
void WriteKeyboardOptions(const KeyboardOptions& now, const KeyboardOptions& asRead);

struct SecurityOptions {
  bool clearClipboardAtExit = false;
  bool clearClipboardAtMinimize = false;
  bool lockAtMinimize = false;
  bool autoLock = false;
  int lockoutSeconds = 0;
  int wipeCount = 3;
  int clearClipboardSeconds = 30;
  bool operator==(const SecurityOptions&) const = default;
};
SecurityOptions ReadSecurityOptions();
void WriteSecurityOptions(const SecurityOptions& now, const SecurityOptions& asRead);

inline constexpr char kDefaultSecretServiceFolder[] = "Secret Service";
struct SecretServiceOptions {
  bool enabled = false;
  std::string folder = kDefaultSecretServiceFolder;  // never empty
  bool operator==(const SecretServiceOptions&) const = default;
};
SecretServiceOptions ReadSecretServiceOptions();
// An empty folder name stands for the default one.
void WriteSecretServiceOptions(const SecretServiceOptions& now, const SecretServiceOptions& asRead);

// One global hotkey: its action, the Windows virtual-key code of its key and
// the hotkey control's modifier flags, as stored.
enum HotkeyAction { kHotkeyNone = 0, kHotkeyActivate = 1, kHotkeySuperPaste = 2 };
enum HotkeyModifier { kHotkeyShift = 1, kHotkeyControl = 2, kHotkeyAlt = 4, kHotkeyExtended = 8 };
struct Hotkey {
  int action = kHotkeyNone;
  int virtualKey = 0;
  int modifiers = 0;
  bool operator==(const Hotkey&) const = default;
};
inline constexpr int kHotkeySlots = 10;
// Ctrl+Shift+A activates the program.
inline constexpr Hotkey kDefaultHotkey{kHotkeyActivate, 65, kHotkeyControl | kHotkeyShift};

struct HotkeyOptions {
  bool enabled = false;
  // Slots 1.. in order; reading stops at the first empty or bad slot.
  std::vector<Hotkey> hotkeys;
  bool operator==(const HotkeyOptions&) const = default;
};
HotkeyOptions ReadHotkeyOptions();
// Writes the list as slots 1, 2, ... and empties the remaining slots up to
// 10, so no gap remains; at most 10 are written.
void WriteHotkeyOptions(const HotkeyOptions& now, const HotkeyOptions& asRead);
// Slot 1 the default hotkey, slots 2 to 10 empty, written at once; "enabled"
// stays as it is.
void RestoreDefaultHotkeys();

struct BackupOptions {
  bool enabled = true;
  std::string path;
  int copies = 50;
  bool operator==(const BackupOptions&) const = default;
};
BackupOptions ReadBackupOptions();
void WriteBackupOptions(const BackupOptions& now, const BackupOptions& asRead);

}  // namespace keyward
