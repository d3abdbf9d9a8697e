// The module's settings sheet: modal while the module is stopped, modeless and single while it
// runs; the colour dialog; the keys of a modeless sheet in a message loop that is the player's.
#include "boomvis/win32/SettingsSheet.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <mutex>

#include "boomvis/win32/GdiCanvas.h"
#include "common/win32/Boundary.h"
#include "boomvis/win32/PrivateMessages.h"
#include "boomvis/win32/SettingsPages.h"
#include "boomvis/win32/SpeakerFrame.h"

namespace vis {

namespace {

// The open modeless sheets, for the key hook, which carries no data of its own.
std::atomic<HWND> modelessSheets[kModuleCount];

// The player's loop on the module's thread only translates and dispatches: without this hook a
// modeless sheet there would not move its focus with Tab or the arrows, nor take Enter and
// Escape. Keys meant for an open sheet go through the sheet's dialog handling first and, when
// taken, reach the player's loop as nothing.
LRESULT CALLBACK sheetKeysHook(int code, WPARAM removal, LPARAM lParam) {
  return win32::HookBoundary(code, removal, lParam, [&] {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE && msg->message >= WM_KEYFIRST &&
        msg->message <= WM_KEYLAST) {
      for (const auto& slot : modelessSheets) {
        const HWND sheet = slot.load();
        if (!sheet || (msg->hwnd != sheet && !IsChild(sheet, msg->hwnd))) continue;
        if (PropSheet_IsDialogMessage(sheet, msg)) {
          msg->message = WM_NULL;
          msg->wParam = 0;
          msg->lParam = 0;
        }
        break;
      }
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
  });
}

std::mutex sheetsMade;
std::unique_ptr<ModuleSheet> sheets[kModuleCount];

ModuleSheet& sheetOf(SpeakerFrame& frame) {
  const std::lock_guard<std::mutex> lock(sheetsMade);
  auto& sheet = sheets[static_cast<int>(frame.traits().kind)];
  if (!sheet) sheet = std::make_unique<ModuleSheet>(frame);
  return *sheet;
}

std::unique_ptr<ModulePage> ownPageOf(ModuleSheet& sheet) {
  switch (sheet.frame().traits().kind) {
    case ModuleKind::Analog:
      return std::make_unique<AnalogPage>(sheet);
    case ModuleKind::WooferTweeter:
      return std::make_unique<WooferTweeterPage>(sheet);
    case ModuleKind::Glow:
      return std::make_unique<GlowPage>(sheet);
    default:
      return nullptr;
  }
}

}  // namespace

void showSettingsSheet(SpeakerFrame& frame) { sheetOf(frame).Show(); }

void closeSettingsSheet(SpeakerFrame& frame) {
  if (frame.settingsSheet.load()) sheetOf(frame).Close();
}

bool sheetShowsSettings(SpeakerFrame& frame) {
  const std::lock_guard<std::mutex> lock(sheetsMade);
  const auto& sheet = sheets[static_cast<int>(frame.traits().kind)];
  return sheet && sheet->ShowsSettings();
}

ModuleSheet::ModuleSheet(SpeakerFrame& frame)
    : PropertySheetDialog(frame.moduleHandle(), sheetLayout(frame.traits().kind).caption,
                          PSH_NOAPPLYNOW | PSH_PROPTITLE),
      frame_(frame),
      ownPage_(ownPageOf(*this)),
      generalPage_(*this) {
  if (ownPage_) AddPage(*ownPage_);
  AddPage(generalPage_);
}

ModuleSheet::~ModuleSheet() {
  if (keys_) UnhookWindowsHookEx(keys_);
}

void ModuleSheet::Show() {
  InitCommonControls();
  const HWND open = open_.load();
  if (open && IsWindow(open)) {
    SetForegroundWindow(open);
    return;
  }
  if (!frame_.running()) {
    OpenModal();
  } else if (frame_.onModuleThread()) {
    OpenModeless();
  } else {
    frame_.requestSettingsSheet();
  }
}

void ModuleSheet::OpenModal() {
  modeless_ = false;
  settingsRead_ = false;
  shown_ = true;
  DoModal(frame_.record().hostWindow);
  open_ = nullptr;
  shown_ = false;
}

void ModuleSheet::OpenModeless() {
  modeless_ = true;
  settingsRead_ = false;
  shown_ = true;
  const HWND sheet = Create(frame_.hostWindow());
  if (!sheet) {
    open_ = nullptr;
    shown_ = false;
    return;
  }
  frame_.settingsSheet = sheet;
  modelessSheets[static_cast<int>(frame_.traits().kind)] = sheet;
  keys_ =
      SetWindowsHookExA(WH_GETMESSAGE, sheetKeysHook, frame_.moduleHandle(), GetCurrentThreadId());
  ShowWindow(sheet, SW_SHOW);
}

void ModuleSheet::OnInit() { open_ = Handle(); }

void ModuleSheet::Close() {
  const HWND sheet = frame_.settingsSheet.load();
  if (sheet && IsWindow(sheet)) DestroyWindow(sheet);
  PageGone();
}

void ModuleSheet::PrepareSettings() {
  if (!settingsRead_ && !frame_.running()) frame_.loadSettings();
  settingsRead_ = true;
}

void ModuleSheet::EndSoon(HWND page) const {
  if (modeless_) PostMessageA(page, kEndSheet, 0, 0);
}

void ModuleSheet::PageGone() {
  open_ = nullptr;
  if (!modeless_) return;
  shown_ = false;
  frame_.settingsSheet = nullptr;
  modelessSheets[static_cast<int>(frame_.traits().kind)] = nullptr;
  if (keys_) {
    UnhookWindowsHookEx(keys_);
    keys_ = nullptr;
  }
}

bool ModuleSheet::ChooseModuleColor(const SheetColor& which) {
  if (choosing_) return false;
  choosing_ = true;
  IniSettingsStore file = frame_.settingsFile();
  CHOOSECOLORA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.rgbResult = ToColorRef(currentColor(which, frame_.settings(), file));
  dialog.lpCustColors = customColors_;
  dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
  // Cancel leaves the colour it was opened with, which is then kept all the same.
  ChooseColorA(&dialog);
  const COLORREF chosen = dialog.rgbResult;
  keepColor(which, {GetRValue(chosen), GetGValue(chosen), GetBValue(chosen)}, frame_.settings(),
            file);
  if (which.needsArt()) frame_.sheetChanged(SpeakerFrame::SheetChange::Color, which.artIndex());
  choosing_ = false;
  return true;
}

}  // namespace vis
