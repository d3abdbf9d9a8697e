// One module's settings sheet and its pages: the General VU Meter page that every module shows
// and the Analog, Woofer and Tweeter and Glow pages.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "boomvis/core/SettingsSheets.h"
#include "common/win32/Handles.h"
#include "common/win32/PropertySheet.h"

namespace vis {

class SpeakerFrame;
class ModuleSheet;

// What every page does: it reads the settings of a stopped module when it starts, leaves a
// modeless sheet to be destroyed after OK or Cancel (a change is applied when it is made, so
// Cancel undoes nothing), and saves a stopped module's settings when it goes.
class ModulePage : public win32::PropertyPage {
 public:
  ModulePage(ModuleSheet& sheet, int templateId);

 protected:
  SpeakerFrame& frame() const;
  ModuleSettings& settings() const;
  ModuleSheet& sheet() const { return sheet_; }
  int SliderPosition(int id) const;

  // The controls set up from the module's settings.
  virtual void Setup() = 0;
  virtual void OnScroll() {}
  // The page's own pictures, deleted with it.
  virtual void ReleasePictures() {}

 private:
  bool OnInit() final;
  bool OnApply() final;
  void OnReset() final;
  void OnDestroy() final;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) final;

  ModuleSheet& sheet_;
};

// A picture handed to a static picture control, taken back before it is deleted.
class ControlPicture {
 public:
  // A blank picture of this size, compatible with the screen.
  bool Make(int width, int height);
  HBITMAP get() const { return bitmap_.get(); }
  // Hands the picture (again) to the control, which sizes itself to it.
  void Show(HWND control) const;
  void Release(HWND control);

 private:
  win32::Bitmap bitmap_;
};

class GeneralPage : public ModulePage {
 public:
  explicit GeneralPage(ModuleSheet& sheet);

 private:
  void Setup() override;
  void OnScroll() override;
  bool OnCommand(int id, int code, HWND control) override;
};

class AnalogPage : public ModulePage {
 public:
  explicit AnalogPage(ModuleSheet& sheet);

 private:
  void Setup() override;
  bool OnCommand(int id, int code, HWND control) override;
  void ReleasePictures() override;
  void DrawPreview(int fade);

  ControlPicture previews_[kFadeCount];
};

class WooferTweeterPage : public ModulePage {
 public:
  explicit WooferTweeterPage(ModuleSheet& sheet);

 private:
  void Setup() override;
  void OnScroll() override;
  bool OnCommand(int id, int code, HWND control) override;
  void ReleasePictures() override;
  void ShowSwatch(Circle circle);

  ControlPicture swatches_[2];  // by Circle
};

class GlowPage : public ModulePage {
 public:
  explicit GlowPage(ModuleSheet& sheet);

 private:
  void Setup() override;
  bool OnCommand(int id, int code, HWND control) override;
  void ReleasePictures() override;
  void ShowSwatch(int index);

  ControlPicture swatches_[2];  // low, high
};

// One module's sheet for the life of the library: its pages, the colour dialog's custom
// colours, and the sheet window while it is open, modal or modeless.
class ModuleSheet : public win32::PropertySheetDialog {
 public:
  explicit ModuleSheet(SpeakerFrame& frame);
  ~ModuleSheet() override;

  void Show();
  void Close();
  // Open, and showing the module's settings since a page read them.
  bool ShowsSettings() const { return shown_.load() && settingsRead_.load(); }

  SpeakerFrame& frame() const { return frame_; }

  // A page starts: a stopped module's settings are read once per opening, so that a page
  // opened later does not undo what an earlier one changed.
  void PrepareSettings();
  // A page's OK or Cancel: a modeless sheet is destroyed once the notification is over.
  void EndSoon(HWND page) const;
  // A page is destroyed: the sheet is going.
  void PageGone();

  // The colour dialog for one colour, without an owner, with the current
  // colour and the module's custom colours; its answer is kept on OK and Cancel alike, and a
  // running module's drawing follows. False when a colour dialog of this module is open
  // already.
  bool ChooseModuleColor(const SheetColor& which);

 private:
  void OnInit() override;
  void OpenModeless();
  void OpenModal();

  SpeakerFrame& frame_;
  std::unique_ptr<ModulePage> ownPage_;
  GeneralPage generalPage_;
  COLORREF customColors_[16] = {};
  std::atomic<HWND> open_{nullptr};
  std::atomic<bool> shown_{false};
  bool modeless_ = false;
  std::atomic<bool> settingsRead_{false};
  bool choosing_ = false;
  HHOOK keys_ = nullptr;
};

}  // namespace vis
