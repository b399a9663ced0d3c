// formtab --register / --unregister: the host manifest where each browser
// reads it, and the arguments by which formtab knows its extension started it.
#include "toolbar/registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/support/temp_dir.h"
#include "toolbar/extension_id.h"

namespace {

using namespace keyward::formtab;

// Points an environment variable elsewhere for one test.
class ScopedEnv {
 public:
  // Tests the registration functions without running formtab. ScopedEnv points HOME or
  // XDG_CONFIG_HOME at a temporary folder for one test and restores the old value afterwards, so
  // RegisterHost, UnregisterHost and ManifestFolder resolve their folders inside it. kBrowsers
  // pairs each Browser with its manifest folder and the key that must name the extension. The
  // first test writes each manifest, reads it back through ReadManifest and removes it. The last
  // tests check BrowserNamed and StartedByOurExtension against tables of names and argument lists.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied now, because the pointer from getenv need not stay valid after
    // setenv. A variable that was unset before is unset again by the destructor.
    if (const char* saved = std::getenv(name)) saved_ = saved;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Points at the caller's string, which in these tests is a literal that outlives the object.
  const char* name_;
  std::optional<std::string> saved_;
};

QJsonObject ReadManifest(const std::string& path) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(kwtest::ReadFileBytes(path))).object();
}

// One browser's expectations for the registration test.
struct BrowserCase {
  const char* name;
  Browser browser;
  const char* folder;      // under the home (profile for Chromium)
  const char* allowedKey;  // the key naming our extension
  QString allowed;         // its one entry
  const char* otherKey;    // the other browser's key, never written
};

const BrowserCase kBrowsers[] = {
    {"chromium", Browser::kChromium, "profile/NativeMessagingHosts", "allowed_origins",
     QString("chrome-extension://") + keyward::kExtensionId + "/", "allowed_extensions"},
    {"firefox", Browser::kFirefox, ".mozilla/native-messaging-hosts", "allowed_extensions",
     keyward::kGeckoExtensionId, "allowed_origins"},
};

TEST(Registration, WritesEachBrowsersManifestWhereItReadsItAndRemovesItAgain) {
  for (const BrowserCase& c : kBrowsers) {
    SCOPED_TRACE(c.name);
    kwtest::TempDir home;
    ScopedEnv homeEnv("HOME", home.path());
    // Only Chromium gets a user data dir; Firefox's folder comes from HOME alone, and an empty
    // string means none.
    const std::string userDataDir = c.browser == Browser::kChromium ? home.File("profile") : "";
    // An empty string from RegisterHost or UnregisterHost means success.
    ASSERT_EQ(RegisterHost(c.browser, userDataDir, "/opt/keyward/formtab"), "");
    const std::string path = home.File(std::string(c.folder) + "/org.keyward.formtab.json");
    EXPECT_EQ(ManifestFolder(c.browser, userDataDir), home.File(c.folder));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Only the permission bits are compared: 0644, writable by the owner and readable by all.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    const QJsonObject manifest = ReadManifest(path);
    EXPECT_EQ(manifest.value("name").toString(), "org.keyward.formtab");
    EXPECT_EQ(manifest.value("path").toString(), "/opt/keyward/formtab");
    EXPECT_EQ(manifest.value("type").toString(), "stdio");
    // The allowed key must hold exactly one entry, our extension.
    EXPECT_EQ(manifest.value(c.allowedKey).toArray(), QJsonArray{c.allowed});
    EXPECT_FALSE(manifest.contains(c.otherKey));

    EXPECT_EQ(UnregisterHost(c.browser, userDataDir), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(UnregisterHost(c.browser, userDataDir), "") << "removing what is not there is no failure";
  }
}

TEST(Registration, WithoutAProfileChromiumsDefaultFolderUnderTheConfigHomeIsUsed) {
  kwtest::TempDir config;
  ScopedEnv configEnv("XDG_CONFIG_HOME", config.path());
  // With no profile, the folder comes from XDG_CONFIG_HOME. For example, /tmp/x gives
  // /tmp/x/chromium/NativeMessagingHosts.
  EXPECT_EQ(ManifestFolder(Browser::kChromium, ""), config.path() + "/chromium/NativeMessagingHosts");
  EXPECT_EQ(RegisterHost(Browser::kChromium, "", "/opt/keyward/formtab"), "");
  EXPECT_TRUE(std::filesystem::exists(config.File("chromium/NativeMessagingHosts/org.keyward.formtab.json")));
}

TEST(Registration, OnlyTheBrowsersOwnNamesAreKnown) {
  EXPECT_EQ(BrowserNamed("chromium"), Browser::kChromium);
  EXPECT_EQ(BrowserNamed("firefox"), Browser::kFirefox);
  // A different case, another browser's name, an empty name and a suffixed name all give no
  // Browser.
  for (const char* other : {"", "Firefox", "chrome", "firefox-esr"})
    EXPECT_FALSE(BrowserNamed(other)) << other;
}

TEST(Registration, OnlyOurExtensionsArgumentsStartTheHost) {
  const std::string origin = std::string("chrome-extension://") + keyward::kExtensionId + "/";
  const std::string manifest = "/home/u/.mozilla/native-messaging-hosts/org.keyward.formtab.json";
  const std::string gecko = keyward::kGeckoExtensionId;
  // Each case is an argument list and whether StartedByOurExtension must accept it.
  const struct {
    std::vector<std::string> arguments;
    bool accepted;
  } cases[] = {
      {{origin}, true},
      {{manifest, gecko}, true},
      {{"/usr/lib/mozilla/native-messaging-hosts/org.keyward.formtab.json", gecko}, true},
      {{}, false},
      {{""}, false},
      {{"chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"}, false},
      {{origin.substr(0, origin.size() - 1)}, false},
      {{"moz-extension://" + gecko + "/"}, false},
      {{gecko}, false},
      {{manifest, "other@keyward.org"}, false},
      {{manifest, gecko + " "}, false},
      {{manifest, gecko, "--more"}, false},
      {{"org.keyward.formtab.json", gecko}, false},
      {{"/home/u/.mozilla/native-messaging-hosts/other.json", gecko}, false},
      {{"/home/u/x-org.keyward.formtab.json", gecko}, false},
      {{"/org.keyward.formtab.json.bak", gecko}, false},
      {{gecko, manifest}, false},
      {{origin, gecko}, true},  // Chromium's origin first decides, as it always did
  };
  // In these cases, a list is accepted when it is our origin alone or first, or a path ending in
  // /org.keyward.formtab.json followed by exactly the Gecko id. A trimmed slash, a trailing space,
  // a third argument, a bare file name, a prefixed or .bak name, or swapped order are all refused.
  for (const auto& c : cases) {
    std::string shown;
    // Brackets make empty strings and trailing spaces visible in the failure message.
    for (const auto& argument : c.arguments) shown += "[" + argument + "]";
    EXPECT_EQ(StartedByOurExtension(c.arguments), c.accepted) << shown;
  }
}

}  // namespace
