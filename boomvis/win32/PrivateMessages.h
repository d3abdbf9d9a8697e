// vis_boomvis.dll's own window messages.
#pragma once

#include <windows.h>

namespace vis {

// To a speaker window: open or raise the module's settings sheet on the module's own thread.
constexpr UINT kShowSettingsSheet = WM_APP + 1;
// To a speaker window: a sheet change that the drawing must follow; wParam a
// SpeakerFrame::SheetChange, lParam its fade or circle.
constexpr UINT kSheetChanged = WM_APP + 2;
// To a settings page: destroy the modeless sheet, once its OK or Cancel is over.
constexpr UINT kEndSheet = WM_APP + 3;
// To a speaker window, from the hook on the player's thread: the windows have been moved to
// the player's sides; wParam their new width, lParam their new height.
constexpr UINT kGeometryChanged = WM_APP + 4;

}  // namespace vis
