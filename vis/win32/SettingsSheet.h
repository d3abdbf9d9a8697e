// The module's settings sheet: where the record's configure entry and the speaker windows'
// "Properties" command both lead.
#pragma once

namespace vis {

class SpeakerFrame;

// Opens or raises the module's sheet: modeless while the module runs, modal otherwise.
void showSettingsSheet(SpeakerFrame& frame);

}  // namespace vis
