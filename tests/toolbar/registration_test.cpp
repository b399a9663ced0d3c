// formtab --register / --unregister: the host manifest in a profile.
#include "toolbar/registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "toolbar/extension_id.h"

namespace {

using namespace keyward::formtab;

TEST(Registration, WritesTheManifestIntoTheProfileAndRemovesItAgain) {
  kwtest::TempDir profile;
  ASSERT_EQ(RegisterHost(profile.path(), "/opt/keyward/formtab"), "");
  const std::string path = profile.File("NativeMessagingHosts/org.keyward.formtab.json");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  const QJsonObject manifest =
      QJsonDocument::fromJson(QByteArray::fromStdString(kwtest::ReadFileBytes(path))).object();
  EXPECT_EQ(manifest.value("name").toString(), "org.keyward.formtab");
  EXPECT_EQ(manifest.value("path").toString(), "/opt/keyward/formtab");
  EXPECT_EQ(manifest.value("type").toString(), "stdio");
  EXPECT_EQ(manifest.value("allowed_origins").toArray(),
            QJsonArray{QString("chrome-extension://") + keyward::kExtensionId + "/"});

  EXPECT_EQ(UnregisterHost(profile.path()), "");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(UnregisterHost(profile.path()), "") << "removing what is not there is no failure";
}

TEST(Registration, WithoutAProfileTheBrowsersDefaultFolderUnderTheConfigHomeIsUsed) {
  kwtest::TempDir config;
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string restore = saved != nullptr ? saved : "";
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  EXPECT_EQ(ManifestFolder(""), config.path() + "/chromium/NativeMessagingHosts");
  EXPECT_EQ(RegisterHost("", "/opt/keyward/formtab"), "");
  EXPECT_TRUE(std::filesystem::exists(config.File("chromium/NativeMessagingHosts/org.keyward.formtab.json")));
  setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
}

}  // namespace
