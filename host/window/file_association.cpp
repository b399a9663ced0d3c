/*
 * Reads the user's mimeapps.list default for the database type, and writes or deletes it only when
 * that differs from what is asked.
 */
#include "host/window/file_association.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/ini.h"

namespace host {
namespace {

constexpr char kDefaultsSection[] = "Default Applications";

}  // namespace

std::string UserMimeAppsPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QFile::encodeName(QDir(folder).filePath(QStringLiteral("mimeapps.list"))).toStdString();
}

bool ApplyFileAssociation(bool associate, const std::string& mimeAppsPath) {
  const std::string current =
      platform::GetPrivateProfileString(kDefaultsSection, kDatabaseMimeType, "", mimeAppsPath);
  // A list of entries: ours leads it when we are the default.
  const bool ours = current == kDesktopEntry || current.rfind(std::string(kDesktopEntry) + ";", 0) == 0;
  // When nothing needs to change, it reports success without writing.
  if (associate == ours) return true;
  if (associate)
    return platform::WritePrivateProfileString(kDefaultsSection, kDatabaseMimeType, kDesktopEntry,
                                               mimeAppsPath);
  // Removes the whole key, including any entries listed after ours.
  return platform::DeletePrivateProfileKey(kDefaultsSection, kDatabaseMimeType, mimeAppsPath);
}

}  // namespace host
