// The settings pages: controls set up from the module's settings, every change applied at once.
#include "boomvis/win32/SettingsPages.h"

#include <commctrl.h>

#include "boomvis/core/Analog.h"
#include "boomvis/win32/GdiCanvas.h"
#include "boomvis/win32/PictureSurface.h"
#include "boomvis/win32/PrivateMessages.h"
#include "boomvis/win32/SpeakerFrame.h"
#include "boomvis/win32/resource.h"

namespace vis {

namespace {

// PaintSwatch draws its rectangle over exactly these bounds, so the pictures made for swatches use
// the same size.
constexpr int kSwatchWidth = 30;
constexpr int kSwatchHeight = 20;

// Each table is indexed by fade 0 to 3, and IndexOf maps a clicked control id back to its fade.
constexpr int kPreviews[kFadeCount] = {IDC_PREVIEW_1, IDC_PREVIEW_2, IDC_PREVIEW_3, IDC_PREVIEW_4};
constexpr int kFades[kFadeCount] = {IDC_FADE_1, IDC_FADE_2, IDC_FADE_3, IDC_FADE_4};
constexpr int kFromButtons[kFadeCount] = {IDC_FROM_1, IDC_FROM_2, IDC_FROM_3, IDC_FROM_4};
constexpr int kToButtons[kFadeCount] = {IDC_TO_1, IDC_TO_2, IDC_TO_3, IDC_TO_4};

// The index of id in a table of control ids, or -1.
template <size_t N>
int IndexOf(const int (&ids)[N], int id) {
  for (size_t i = 0; i < N; ++i) {
    if (ids[i] == id) return static_cast<int>(i);
  }
  return -1;
}

// Fills a swatch edge to edge with a rectangle in one brush and pen of width 1.
void PaintSwatch(HBITMAP picture, Color colour) {
  // The three selections are declared after their handles, so they are undone first, in reverse
  // order: pen, brush, then picture. The swatch picture is out of the surface before the surface
  // is deleted.
  const win32::MemoryDc dc(CreateCompatibleDC(nullptr));
  const win32::Brush brush(CreateSolidBrush(ToColorRef(colour)));
  const win32::Pen pen(CreatePen(PS_SOLID, 1, ToColorRef(colour)));
  if (!dc || !brush || !pen) return;
  const win32::Selection holdPicture(dc.get(), picture);
  const win32::Selection holdBrush(dc.get(), brush.get());
  const win32::Selection holdPen(dc.get(), pen.get());
  Rectangle(dc.get(), 0, 0, kSwatchWidth, kSwatchHeight);
}

// A canvas that only fills: the previews hold no pictures of their own.
class NoPictures : public HeldPictures {
 public:
  HDC surface(SurfaceId) override { return nullptr; }
};

bool Clicked(int code) { return code == BN_CLICKED; }

}  // namespace

// Replaces any picture made earlier.
bool ControlPicture::Make(int width, int height) {
  bitmap_ = ScreenPicture(width, height);
  return static_cast<bool>(bitmap_);
}

void ControlPicture::Show(HWND control) const {
  SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap_.get()));
}

// The control gives the picture back before the bitmap is deleted. A null control skips that
// message.
void ControlPicture::Release(HWND control) {
  if (control) SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, 0);
  bitmap_.reset();
}

ModulePage::ModulePage(ModuleSheet& sheet, int templateId)
    : PropertyPage(sheet.frame().moduleHandle(), templateId), sheet_(sheet) {}

SpeakerFrame& ModulePage::frame() const { return sheet_.frame(); }
ModuleSettings& ModulePage::settings() const { return sheet_.frame().settings(); }

int ModulePage::SliderPosition(int id) const {
  return static_cast<int>(SendMessageA(Item(id), TBM_GETPOS, 0, 0));
}

// Settings are prepared before Setup, so the controls show what a stopped module's file holds.
bool ModulePage::OnInit() {
  sheet_.PrepareSettings();
  Setup();
  return true;
}

// Returning true lets the sheet proceed; the sheet itself is destroyed later through EndSoon.
bool ModulePage::OnApply() {
  sheet_.EndSoon(Handle());
  return true;
}

void ModulePage::OnReset() { sheet_.EndSoon(Handle()); }

// A stopped module's settings are saved here. Pictures are taken back while the controls still
// exist, and the sheet is told last.
void ModulePage::OnDestroy() {
  if (!frame().running()) frame().saveSettings();
  ReleasePictures();
  sheet_.PageGone();
}

// Any slider's scroll message reaches OnScroll, which reads the page's slider positions.
bool ModulePage::OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) {
  switch (message) {
    case WM_HSCROLL:
      OnScroll();
      result = 0;
      return true;
    case kEndSheet:
      // The notification that asked for this is over: the platform no longer holds the sheet.
      if (const HWND sheet = Sheet()) DestroyWindow(sheet);
      return true;
    default:
      return false;
  }
}

GeneralPage::GeneralPage(ModuleSheet& sheet) : ModulePage(sheet, IDD_GENERAL_PAGE) {}

// Fall-off runs from 0 to 25, and amplitude from 0 to 100 with a tick every 4 steps. Any nonzero
// logScale checks the logarithmic button.
void GeneralPage::Setup() {
  const LevelSettings& level = settings().level;
  const HWND fallOff = Item(IDC_FALLOFF);
  SendMessageA(fallOff, TBM_SETRANGE, FALSE, MAKELPARAM(0, 25));
  SendMessageA(fallOff, TBM_SETPOS, TRUE, level.fallOff);
  const HWND amplitude = Item(IDC_AMPLITUDE);
  SendMessageA(amplitude, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessageA(amplitude, TBM_SETTICFREQ, 4, 0);
  SendMessageA(amplitude, TBM_SETPOS, TRUE, level.amplitude);
  CheckRadioButton(Handle(), IDC_LINEAR, IDC_LOGARITHMIC,
                   level.logScale != 0 ? IDC_LOGARITHMIC : IDC_LINEAR);
}

// Both sliders are read on each scroll, whichever one moved.
void GeneralPage::OnScroll() {
  LevelSettings& level = settings().level;
  level.fallOff = SliderPosition(IDC_FALLOFF);
  level.amplitude = SliderPosition(IDC_AMPLITUDE);
}

// Only clicks on the two scale buttons are handled here; everything else goes to the base page.
bool GeneralPage::OnCommand(int id, int code, HWND control) {
  if ((id == IDC_LINEAR || id == IDC_LOGARITHMIC) && Clicked(code)) {
    settings().level.logScale = id == IDC_LOGARITHMIC ? 1 : 0;
    return true;
  }
  return ModulePage::OnCommand(id, code, control);
}

AnalogPage::AnalogPage(ModuleSheet& sheet) : ModulePage(sheet, IDD_ANALOG_PAGE) {}

// A fade whose picture cannot be made is left without a preview. fadeIndex picks the checked
// button, so it must be 0 to 3.
void AnalogPage::Setup() {
  for (int fade = 0; fade < kFadeCount; ++fade) {
    if (!previews_[fade].Make(analog::kBarGradientWidth, analog::kBarGradientHeight)) continue;
    DrawPreview(fade);
    previews_[fade].Show(Item(kPreviews[fade]));
  }
  CheckRadioButton(Handle(), IDC_FADE_1, IDC_FADE_4, kFades[settings().fadeIndex]);
}

// Colours come from the settings file, not from settings(). The gradient is drawn into the preview
// picture while it is selected into a temporary surface.
void AnalogPage::DrawPreview(int fade) {
  if (!previews_[fade].get()) return;
  const win32::MemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return;
  const win32::Selection hold(dc.get(), previews_[fade].get());
  NoPictures none;
  GdiCanvas canvas(dc.get(), none);
  const ColorFade colours = readColorFade(frame().settingsFile(), fade);
  analog::drawVerticalGradient(canvas, colours.startColor, colours.finishColor,
                               {0, 0, analog::kBarGradientWidth, analog::kBarGradientHeight});
}

// A fade button sets fadeIndex and asks the frame to refresh. A From or To button picks that
// fade's start or finish colour; for example, IDC_TO_3 gives from -1 and to 2, so fade 2's
// FadeFinish. The preview is redrawn only when a colour was chosen and the page still has a
// window.
bool AnalogPage::OnCommand(int id, int code, HWND control) {
  if (!Clicked(code)) return ModulePage::OnCommand(id, code, control);
  if (const int fade = IndexOf(kFades, id); fade >= 0) {
    settings().fadeIndex = fade;
    frame().sheetChanged(SpeakerFrame::SheetChange::Refresh);
    return true;
  }
  const int from = IndexOf(kFromButtons, id);
  const int to = IndexOf(kToButtons, id);
  if (from < 0 && to < 0) return ModulePage::OnCommand(id, code, control);
  const int fade = from >= 0 ? from : to;
  if (sheet().ChooseModuleColor(
          {from >= 0 ? SheetColor::FadeStart : SheetColor::FadeFinish, fade}) &&
      Handle()) {
    DrawPreview(fade);
    // The control already holds this picture, so it only needs repainting to show the new pixels.
    InvalidateRect(Item(kPreviews[fade]), nullptr, TRUE);
  }
  return true;
}

void AnalogPage::ReleasePictures() {
  for (int fade = 0; fade < kFadeCount; ++fade) previews_[fade].Release(Item(kPreviews[fade]));
}

WooferTweeterPage::WooferTweeterPage(ModuleSheet& sheet)
    : ModulePage(sheet, IDD_WOOFER_TWEETER_PAGE) {}

// The split runs from 0 to kSpectrumBins, with a tick every 25 bins. A swatch whose picture cannot
// be made is not shown.
void WooferTweeterPage::Setup() {
  const HWND split = Item(IDC_SPLIT);
  SendMessageA(split, TBM_SETRANGE, FALSE, MAKELPARAM(0, kSpectrumBins));
  SendMessageA(split, TBM_SETPOS, TRUE, settings().split);
  SendMessageA(split, TBM_SETTICFREQ, 25, 0);
  for (Circle circle : {Circle::Tweeter, Circle::Woofer}) {
    if (swatches_[static_cast<int>(circle)].Make(kSwatchWidth, kSwatchHeight)) ShowSwatch(circle);
  }
}

// The colour is read from the settings file for that circle, then the picture is handed to the
// control again.
void WooferTweeterPage::ShowSwatch(Circle circle) {
  const ControlPicture& swatch = swatches_[static_cast<int>(circle)];
  if (!swatch.get()) return;
  PaintSwatch(swatch.get(), readCircleColor(frame().settingsFile(), circle));
  swatch.Show(Item(circle == Circle::Woofer ? IDC_WOOFER_SWATCH : IDC_TWEETER_SWATCH));
}

// The split is stored as soon as the slider moves.
void WooferTweeterPage::OnScroll() { settings().split = SliderPosition(IDC_SPLIT); }

// Only clicks on the two Choose buttons are handled here. The swatch is repainted only after a
// colour was chosen while the page still has a window.
bool WooferTweeterPage::OnCommand(int id, int code, HWND control) {
  if ((id != IDC_WOOFER_CHOOSE && id != IDC_TWEETER_CHOOSE) || !Clicked(code)) {
    return ModulePage::OnCommand(id, code, control);
  }
  const bool woofer = id == IDC_WOOFER_CHOOSE;
  if (sheet().ChooseModuleColor({woofer ? SheetColor::Woofer : SheetColor::Tweeter, 0}) &&
      Handle()) {
    ShowSwatch(woofer ? Circle::Woofer : Circle::Tweeter);
  }
  return true;
}

void WooferTweeterPage::ReleasePictures() {
  swatches_[static_cast<int>(Circle::Woofer)].Release(Item(IDC_WOOFER_SWATCH));
  swatches_[static_cast<int>(Circle::Tweeter)].Release(Item(IDC_TWEETER_SWATCH));
}

GlowPage::GlowPage(ModuleSheet& sheet) : ModulePage(sheet, IDD_GLOW_PAGE) {}

namespace {
constexpr int kGlowSwatches[2] = {IDC_LOW_SWATCH, IDC_HIGH_SWATCH};
constexpr int kGlowButtons[2] = {IDC_LOW_CHOOSE, IDC_HIGH_CHOOSE};
}  // namespace

// Index 0 is the low colour and index 1 the high colour, in the order of kGlowSwatches and
// kGlowButtons.
void GlowPage::Setup() {
  for (int i = 0; i < 2; ++i) {
    if (swatches_[i].Make(kSwatchWidth, kSwatchHeight)) ShowSwatch(i);
  }
}

// Unlike the other pages, Glow's swatch colours come from settings() rather than the file.
void GlowPage::ShowSwatch(int index) {
  if (!swatches_[index].get()) return;
  PaintSwatch(swatches_[index].get(), index == 0 ? settings().lowColor : settings().highColor);
  swatches_[index].Show(Item(kGlowSwatches[index]));
}

// A button outside kGlowButtons, or any non-click, goes to the base page.
bool GlowPage::OnCommand(int id, int code, HWND control) {
  const int index = IndexOf(kGlowButtons, id);
  if (index < 0 || !Clicked(code)) return ModulePage::OnCommand(id, code, control);
  if (sheet().ChooseModuleColor({index == 0 ? SheetColor::GlowLow : SheetColor::GlowHigh, 0}) &&
      Handle()) {
    ShowSwatch(index);
  }
  return true;
}

// Each swatch is taken back from its control before its picture is deleted.
void GlowPage::ReleasePictures() {
  for (int i = 0; i < 2; ++i) swatches_[i].Release(Item(kGlowSwatches[i]));
}

}  // namespace vis
