#pragma once
// The browser part's hold on the core library and on the session it shares:
// where the library, the settings file and the database are, the log-on
// shared by every formtab process of the user (platform/shared_session.h),
// the three browser session blocks the desktop program reads, and starting
// the desktop program.
#include <sys/types.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "host/library.h"
#include "host/session_publisher.h"
#include "platform/shared_session.h"

namespace keyward::formtab {

// The core library, loaded by path from formtab's own folder on first use
// and kept (it is opened with RTLD_NODELETE, so it is never unloaded
// anyway). Without the library, or without an export, Find answers null and
// the operation is skipped silently.
class CoreLibrary {
 public:
  const host::Library* Get();
  template <typename F>
  F Find(const char* name) {
    const host::Library* lib = Get();
    return lib != nullptr ? lib->TryFind<F>(name) : nullptr;
  }

 private:
  std::unique_ptr<host::Library> library_;
  bool tried_ = false;
};

// What the session asks of the user. The defaults are file dialogs and
// message boxes; tests put their own answers in.
struct SessionPrompts {
  // A database to open, or "" after Cancel.
  std::function<std::string(const std::string& startFolder)> chooseDatabase;
  // A new database's file name (the overwrite question asked), or "".
  std::function<std::string(const std::string& startFolder, const std::string& proposedName)>
      chooseNewDatabase;
  std::function<void(const std::string& text, const std::string& caption)> message;
};
SessionPrompts DialogPrompts();

// The desktop program: keyward in formtab's own folder, else the first on
// PATH; "" when there is none.
std::string FindDesktopProgram();

// Texts of the browser part.
inline constexpr char kCaption[] = "Zorvik Password Manager";
inline constexpr char kMsgNoDatabase[] =
    "The passwords file is currently not available or has not been created. ";
inline constexpr char kMsgNoMapping[] = "Could not create file mapping object.";
inline constexpr char kMappingCaption[] = "Zorvik Tooolbar";

class ToolbarSession {
 public:
  // sharedName names the shared session object (tests give their own).
  ToolbarSession(CoreLibrary& core, SessionPrompts prompts,
                 const std::string& sharedName = platform::kSharedSessionObject,
                 host::SessionBlockNames blocks = host::BrowserSessionBlockNames(),
                 host::SessionBlockNames hostBlocks = host::HostSessionBlockNames());
  ~ToolbarSession();

  // Reads the settings file path and "iedbpath" (the database when that
  // file exists).
  void Start();

  const std::string& settingsPath() const { return settingsPath_; }
  const std::string& databasePath() const { return databasePath_; }
  void setDatabasePath(const std::string& path) { databasePath_ = path; }

  // The log-on that counts for this process's database: the shared one when
  // it was made on this database, else nobody (-1, "", no rights).
  struct LogOn {
    int userId = -1;
    std::string userKey;
    std::array<int, platform::kSharedRightsCount> rights{};
  };
  LogOn CurrentLogOn() const;
  bool LoggedOn() const { return CurrentLogOn().userId != -1; }

  // Tells the user text (a warning box, or what the prompts do instead).
  void Say(const std::string& text) { prompts_.message(text, kCaption); }

  // Whether the database file exists; when not and withMessage, says so.
  bool DatabaseFileExists(bool withMessage);
  // Whether the desktop program publishes a session now.
  bool HostSessionPublished() const;

  // Lets the user choose a database file ("" after Cancel).
  std::string ChooseDatabaseFile();
  // Writes a new database from the image where the user says; it becomes
  // the database. False after Cancel or a failure (said).
  bool NewDatabase();
  // A log-on for the database: the shared one, the desktop program's, or
  // the core library's log-on. True when a user is logged on.
  bool EnsureLogOn();
  // Publishes the database and log-on in the browser session blocks.
  void Publish();
  // Nobody logged on any more; published.
  void Lock();
  // "iedbpath" := the database.
  void RememberDatabase();

  // A setting of the library's settings file ("" when missing).
  std::string ReadSetting(const char* section, const char* key);
  void WriteSetting(const char* section, const char* key, const std::string& value);

  // Starts the desktop program on the database and log-on: "keyward open
  // PATH [USERID]" (no arguments without a database), the program that
  // FindDesktopProgram finds at Start, never through a shell; its key it
  // reads from the browser's key block. Starts nothing while the one started
  // last still runs. True when started.
  bool StartDesktopProgram();
  // Tests start a stand-in instead.
  void setDesktopProgram(const std::string& path) { desktopProgram_ = path; }

 private:
  platform::SharedSessionValues ReadShared() const;
  void SetLogOn(const std::string& key, int userId,
                const std::array<int, platform::kSharedRightsCount>& rights);
  void ClearLogOn();
  bool DesktopProgramRuns() const;
  // Where file dialogs start: the documents folder.
  std::string DocumentsFolder();

  CoreLibrary& core_;
  SessionPrompts prompts_;
  std::unique_ptr<platform::SharedSession> shared_;
  // Stands in for the shared object when it could not be had.
  platform::SharedSessionValues local_;
  host::SessionPublisher publisher_;
  host::SessionBlockNames hostBlocks_;
  std::string settingsPath_;
  std::string databasePath_;
  std::string desktopProgram_;
  pid_t desktopPid_ = 0;
  std::string desktopStarted_;  // its start time, telling it from a later process of its number
};

}  // namespace keyward::formtab
