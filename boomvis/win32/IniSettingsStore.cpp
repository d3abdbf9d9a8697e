// "plugin.ini" read and written with GetPrivateProfileIntA and WritePrivateProfileStringA.
#include "boomvis/win32/IniSettingsStore.h"

namespace vis {

IniSettingsStore IniSettingsStore::Beside(HINSTANCE module) {
  // Older systems leave a name cut at the buffer's end without its zero.
  char name[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(module, name, MAX_PATH);
  return IniSettingsStore(settingsPath(std::string(name, length < MAX_PATH ? length : MAX_PATH)));
}

int32_t IniSettingsStore::readInt(const std::string& section, const std::string& key,
                                  int32_t defaultValue) const {
  return static_cast<int32_t>(
      GetPrivateProfileIntA(section.c_str(), key.c_str(), defaultValue, path_.c_str()));
}

void IniSettingsStore::writeInt(const std::string& section, const std::string& key,
                                int32_t value) {
  char text[16];
  wsprintfA(text, "%d", value);
  WritePrivateProfileStringA(section.c_str(), key.c_str(), text, path_.c_str());
}

}  // namespace vis
