// The module's settings sheet: where the record's configure entry and the speaker windows'
// "Properties" command both lead.
#pragma once

namespace vis {

class SpeakerFrame;

// Opens or raises the module's sheet: modeless while the module runs (opened on the module's
// own thread, asked for there when called on another), modal otherwise.
void showSettingsSheet(SpeakerFrame& frame);

// Destroys the module's open modeless sheet; on the module's thread, while it still runs.
void closeSettingsSheet(SpeakerFrame& frame);

// Whether an open sheet of the module, modal or modeless, shows the module's settings (it has
// read them); on any thread.
bool sheetShowsSettings(SpeakerFrame& frame);

}  // namespace vis
