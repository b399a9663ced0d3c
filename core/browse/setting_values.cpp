#include "core/browse/setting_values.h"

#include "platform/ini.h"

namespace keyward {

bool ReadSettingValue(const std::string& file, const std::string& section, const std::string& key,
                      std::string& value) {
  // A missing key reads as the default whatever it is: two defaults that no
  // stored value can equal both tell it apart.
  value = platform::GetPrivateProfileString(section, key, "\x01", file);
  if (value == "\x01" && platform::GetPrivateProfileString(section, key, "\x02", file) == "\x02") {
    value.clear();
    return false;
  }
  return true;
}

bool WriteSettingValue(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value) {
  return platform::WritePrivateProfileString(section, key, value, file);
}

}  // namespace keyward
