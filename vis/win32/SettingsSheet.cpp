// The settings sheets are not built yet: a request for them opens nothing.
#include "vis/win32/SettingsSheet.h"

namespace vis {

void showSettingsSheet(SpeakerFrame&) {}

}  // namespace vis
