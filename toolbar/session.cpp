#include "toolbar/session.h"

#include <signal.h>
#include <unistd.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "host/database_file.h"
#include "platform/gui/modal.h"
#include "platform/msgbox.h"
#include "platform/secure_memory.h"
#include "toolbar/registration.h"

namespace keyward::formtab {
namespace {

constexpr int kFolderDocuments = 5;
constexpr int kLanguageRussian = 1049;
constexpr char kDesktopProgramName[] = "keyward";
constexpr char kDatabaseFilter[] = "Zorvik Password Manager Files (*.zorvik)";

std::string ChooseWithDialog(QFileDialog::AcceptMode mode, const std::string& startFolder,
                             const std::string& proposedName) {
  QFileDialog dialog(nullptr, QString(), QString::fromStdString(startFolder));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  if (mode == QFileDialog::AcceptOpen) {
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({kDatabaseFilter, "All files (*)"});
  } else {
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({kDatabaseFilter});
    dialog.setDefaultSuffix("zorvik");
    dialog.selectFile(QString::fromStdString(proposedName));
  }
  // The browser's window is in front: the dialog must come above it.
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (platform::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
  return dialog.selectedFiles().first().toStdString();
}

bool HasExtension(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

}  // namespace

std::string FindDesktopProgram() {
  // Installed together, the two programs stand in one folder.
  const QString own = QString::fromStdString(RunningProgramPath());
  const QString beside = QFileInfo(own).absolutePath() + "/" + kDesktopProgramName;
  if (!own.isEmpty() && QFileInfo(beside).isExecutable() && QFileInfo(beside).isFile())
    return beside.toStdString();
  return QStandardPaths::findExecutable(kDesktopProgramName).toStdString();
}

const host::Library* CoreLibrary::Get() {
  if (!tried_) {
    tried_ = true;
    try {
      library_ = std::make_unique<host::Library>();
    } catch (const std::exception&) {
      // Skipped silently, as every operation without the library is.
    }
  }
  return library_.get();
}

SessionPrompts DialogPrompts() {
  SessionPrompts prompts;
  prompts.chooseDatabase = [](const std::string& startFolder) {
    return ChooseWithDialog(QFileDialog::AcceptOpen, startFolder, "");
  };
  prompts.chooseNewDatabase = [](const std::string& startFolder, const std::string& proposedName) {
    return ChooseWithDialog(QFileDialog::AcceptSave, startFolder, proposedName);
  };
  prompts.message = [](const std::string& text, const std::string& caption) {
    platform::MessageBox(text, caption, platform::MB_OK | platform::MB_ICONWARNING | platform::MB_TOPMOST);
  };
  return prompts;
}

ToolbarSession::ToolbarSession(CoreLibrary& core, SessionPrompts prompts, const std::string& sharedName,
                               host::SessionBlockNames blocks, host::SessionBlockNames hostBlocks)
    : core_(core),
      prompts_(std::move(prompts)),
      publisher_(std::move(blocks)),
      hostBlocks_(std::move(hostBlocks)) {
  try {
    shared_ = std::make_unique<platform::SharedSession>(sharedName);
  } catch (const platform::SharedSessionError& e) {
    // This process keeps its own log-on; the others do not see it.
    std::fprintf(stderr, "formtab: %s\n", e.what());
  }
}

ToolbarSession::~ToolbarSession() {
  // The key leaves the blocks before they go: a reader that has them open
  // finds it wiped.
  publisher_.Lock();
  publisher_.Withdraw();
  platform::WipeString(local_.userKey);
}

void ToolbarSession::Start() {
  if (const host::Library* lib = core_.Get()) {
    if (lib->TryFind<KwGetSettingsFilePathFn>("KwGetSettingsFilePath") != nullptr) {
      settingsPath_ = host::SettingsFilePath(*lib);
    }
  }
  const std::string remembered = ReadSetting("Options", "iedbpath");
  databasePath_ = !remembered.empty() && host::FileExists(remembered) ? remembered : "";
  if (desktopProgram_.empty()) desktopProgram_ = FindDesktopProgram();
}

platform::SharedSessionValues ToolbarSession::ReadShared() const {
  return shared_ ? shared_->Read() : local_;
}

ToolbarSession::LogOn ToolbarSession::CurrentLogOn() const {
  platform::SharedSessionValues values = ReadShared();
  LogOn logOn;
  // A log-on made on another database than ours is no log-on here.
  if (values.userId != -1 && values.databasePath == databasePath_) {
    logOn.userId = values.userId;
    logOn.userKey = std::move(values.userKey);
    logOn.rights = values.rights;
  }
  platform::WipeString(values.userKey);
  return logOn;
}

void ToolbarSession::SetLogOn(const std::string& key, int userId,
                              const std::array<int, platform::kSharedRightsCount>& rights) {
  if (shared_) {
    if (!shared_->SetLogOn(key, databasePath_, userId)) {
      // A key or path too long for the shared object: this process alone.
      shared_.reset();
    } else {
      shared_->SetRights(rights);
      return;
    }
  }
  local_.userKey = key;
  local_.databasePath = databasePath_;
  local_.userId = userId;
  local_.rights = rights;
}

void ToolbarSession::ClearLogOn() {
  if (shared_) shared_->ClearLogOn();
  // The library keeps the key of its last call, and a connection.
  if (auto forget = core_.Find<KwForgetSessionFn>("KwForgetSession")) forget();
  platform::WipeString(local_.userKey);
  local_.userKey.clear();
  local_.userId = -1;
}

bool ToolbarSession::DatabaseFileExists(bool withMessage) {
  if (!databasePath_.empty() && host::FileExists(databasePath_)) return true;
  if (withMessage) prompts_.message(kMsgNoDatabase, kCaption);
  return false;
}

bool ToolbarSession::HostSessionPublished() const { return host::ReadSharedSession(hostBlocks_).has_value(); }

std::string ToolbarSession::ReadSetting(const char* section, const char* key) {
  const host::Library* lib = core_.Get();
  auto read = core_.Find<KwReadSettingFn>("KwReadSetting");
  if (lib == nullptr || read == nullptr) return "";
  host::OutString value(*lib);
  return read(section, key, value.get()) == 1 ? value.str() : "";
}

void ToolbarSession::WriteSetting(const char* section, const char* key, const std::string& value) {
  if (auto write = core_.Find<KwWriteSettingFn>("KwWriteSetting")) write(section, key, value.c_str());
}

void ToolbarSession::RememberDatabase() { WriteSetting("Options", "iedbpath", databasePath_); }

std::string ToolbarSession::DocumentsFolder() {
  const host::Library* lib = core_.Get();
  auto folder = core_.Find<KwGetFolderPathExFn>("GetFolderPathEx");
  if (lib == nullptr || folder == nullptr) return "";
  host::OutString path(*lib);
  folder(kFolderDocuments, path.get());
  return path.str();
}

std::string ToolbarSession::ChooseDatabaseFile() { return prompts_.chooseDatabase(DocumentsFolder()); }

bool ToolbarSession::NewDatabase() {
  std::string path = prompts_.chooseNewDatabase(DocumentsFolder(), "Passwords.zorvik");
  if (path.empty()) return false;
  if (!HasExtension(path)) path += ".zorvik";
  try {
    const host::Library* lib = core_.Get();
    if (lib == nullptr) throw std::runtime_error("The core library cannot be loaded.");
    // The dialog has asked before overwriting.
    path = host::WriteNewDatabase(*lib, path, true);
  } catch (const std::exception& e) {
    prompts_.message(e.what(), kCaption);
    return false;
  }
  databasePath_ = path;
  if (ReadSetting("General", "language") == std::to_string(kLanguageRussian)) {
    if (auto update = core_.Find<KwUpdateFieldsNameFn>("UpdateFieldsName"))
      update(kLanguageRussian, path.c_str());
  }
  return true;
}

bool ToolbarSession::EnsureLogOn() {
  if (LoggedOn()) return true;
  if (!DatabaseFileExists(false)) {
    const std::string chosen = ChooseDatabaseFile();
    if (chosen.empty()) return false;
    databasePath_ = chosen;
  }
  // The desktop program's log-on on the same database is taken over.
  if (std::optional<host::SharedSession> desktop = host::ReadSharedSession(hostBlocks_);
      desktop && desktop->databasePath == databasePath_ && desktop->userId != -1) {
    std::array<int, platform::kSharedRightsCount> rights{};
    if (auto info = core_.Find<KwGetUserParamInfoFn>("GetUserParamInfo")) {
      info(desktop->userId, databasePath_.c_str(), rights.data());
    }
    SetLogOn(desktop->userKey, desktop->userId, rights);
    platform::WipeString(desktop->userKey);
    RememberDatabase();
    Publish();
    return true;
  }
  const host::Library* lib = core_.Get();
  auto openDb = core_.Find<KwOpenDBFn>("OpenDB");
  if (lib == nullptr || openDb == nullptr) return false;
  host::OutString key(*lib);
  int userId = -1;
  int result = 0;
  std::array<int, platform::kSharedRightsCount> rights{};
  openDb(databasePath_.c_str(), key.get(), &userId, &result, 0, rights.data());
  if (result != 0) {
    std::string text = key.str();
    SetLogOn(text, userId, rights);
    platform::WipeString(text);
  } else {
    ClearLogOn();
  }
  Publish();
  RememberDatabase();
  return result == 1;
}

void ToolbarSession::Publish() {
  LogOn logOn = CurrentLogOn();
  // Made anew each time: another formtab process may have put its own
  // blocks under the names since, and the last to publish is the one read.
  publisher_.Withdraw();
  const std::string failure = publisher_.Publish(databasePath_, logOn.userId, logOn.userKey);
  platform::WipeString(logOn.userKey);
  if (!failure.empty()) {
    std::fprintf(stderr, "formtab: %s\n", failure.c_str());
    prompts_.message(kMsgNoMapping, kMappingCaption);
  }
}

void ToolbarSession::Lock() {
  // The key is wiped from the shared session too: a locked session keeps no
  // key anywhere.
  ClearLogOn();
  Publish();
}

namespace {

// When a process started: field 22 of /proc/PID/stat ("" when it is gone
// or has ended and waits to be reaped). A number taken by another process
// since has another start time.
std::string ProcessStartTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  // The program name in parentheses may hold blanks: count after its end.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return "";
  std::istringstream fields(stat.substr(close + 1));
  std::string field, state;
  fields >> state;
  if (state == "Z" || state == "X") return "";
  for (int i = 4; i <= 22 && fields >> field; ++i) {
  }
  return field;
}

}  // namespace

bool ToolbarSession::DesktopProgramRuns() const {
  return desktopPid_ > 0 && !desktopStarted_.empty() && ProcessStartTime(desktopPid_) == desktopStarted_;
}

bool ToolbarSession::StartDesktopProgram() {
  if (DesktopProgramRuns()) return false;
  // Without a database it opens its window as it would on its own.
  QStringList arguments;
  if (!databasePath_.empty()) {
    arguments << "open" << QString::fromStdString(databasePath_);
    LogOn logOn = CurrentLogOn();
    platform::WipeString(logOn.userKey);
    if (logOn.userId != -1) {
      // The key goes through the browser's key block, never the command line.
      Publish();
      arguments << QString::number(logOn.userId);
    }
  }
  if (desktopProgram_.empty()) {
    std::fprintf(stderr, "formtab: the desktop program keyward is neither beside formtab nor on PATH\n");
    return false;
  }
  qint64 pid = 0;
  if (!QProcess::startDetached(QString::fromStdString(desktopProgram_), arguments, QString(), &pid))
    return false;
  desktopPid_ = static_cast<pid_t>(pid);
  desktopStarted_ = ProcessStartTime(desktopPid_);
  return true;
}

}  // namespace keyward::formtab
