// "plugin.ini" through GetPrivateProfileStringA and WritePrivateProfileStringA.
#include "boomvis/win32/IniSettingsStore.h"

namespace vis {

IniSettingsStore IniSettingsStore::Beside(HINSTANCE module) {
  // Older systems leave a name cut at the buffer's end without its zero.
  char name[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(module, name, MAX_PATH);
  return IniSettingsStore(settingsPath(std::string(name, length < MAX_PATH ? length : MAX_PATH)));
}

// The text read and parsed here rather than by GetPrivateProfileIntA, which wraps a number past
// 32 bits around (4294967305 reads as 9) and differs between systems for negative ones.
int32_t IniSettingsStore::readInt(const std::string& section, const std::string& key,
                                  int32_t defaultValue) const {
  char text[64] = {};
  const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", text,
                                                sizeof text, path_.c_str());
  // Text too long to be read whole counts as no value at all.
  if (length >= sizeof text - 1) return defaultValue;
  return parseProfileInteger(text, defaultValue);
}

void IniSettingsStore::writeInt(const std::string& section, const std::string& key,
                                int32_t value) {
  char text[16];
  wsprintfA(text, "%d", value);
  WritePrivateProfileStringA(section.c_str(), key.c_str(), text, path_.c_str());
}

}  // namespace vis
