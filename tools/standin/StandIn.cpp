// The stand-in player: a window of the player's class that answers its messages and loads plug-ins.
//
//   standin.exe [--version HEX] [--log FILE] [--plugins DIR] [--vis-module N] [--no-vis]
//               [--title-seconds N] [--at X,Y] [--file PATH]... [--play] [--log-times]
//               [--spectrum LOW0,HIGH0,LOW1,HIGH1,SPLIT]
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/PlayerMessages.h"
#include "host/PluginRecords.h"
#include "tools/standin/Log.h"
#include "tools/standin/PlayerModel.h"
#include "tools/standin/StandInCommands.h"

namespace {

constexpr int kWidth = 275;  // the player's main window at base size
constexpr int kHeight = 116;
constexpr UINT_PTR kRepaintTimer = 1;
constexpr double kPi = 3.14159265358979323846;

struct Options {
  uint32_t versionWord = 0x16AF;  // v1.60
  std::string logPath;
  bool logTimes = false;
  std::string pluginsDir;
  int visModule = 0;
  bool visEnabled = true;
  int titleSeconds = 180;
  int x = 200, y = 200;
  std::vector<std::string> files;
  bool play = false;  // starts playing the first file, as the Play button would
  std::string spectrum;  // a fixed spectrum instead of the test signal
};

// A fixed spectrum: every bin below `split` holds the channel's low value, the others its high
// value; split -1 means the test signal.
struct FixedSpectrum {
  uint8_t low[2] = {0, 0};
  uint8_t high[2] = {0, 0};
  int split = -1;
};

FixedSpectrum UnpackSpectrum(WPARAM values, LPARAM split) {
  FixedSpectrum f;
  f.low[0] = static_cast<uint8_t>(values);
  f.high[0] = static_cast<uint8_t>(values >> 8);
  f.low[1] = static_cast<uint8_t>(values >> 16);
  f.high[1] = static_cast<uint8_t>(values >> 24);
  f.split = static_cast<int>(split) < 0 ? -1 : std::min<int>(static_cast<int>(split), host::kSpectrumColumns);
  return f;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--version" && hasValue) {
      o.versionWord = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 16));
    } else if (arg == "--log" && hasValue) {
      o.logPath = argv[++i];
    } else if (arg == "--plugins" && hasValue) {
      o.pluginsDir = argv[++i];
    } else if (arg == "--vis-module" && hasValue) {
      o.visModule = std::atoi(argv[++i]);
    } else if (arg == "--log-times") {
      o.logTimes = true;
    } else if (arg == "--play") {
      o.play = true;
    } else if (arg == "--no-vis") {
      o.visEnabled = false;
    } else if (arg == "--title-seconds" && hasValue) {
      o.titleSeconds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--at" && hasValue) {
      std::sscanf(argv[++i], "%d,%d", &o.x, &o.y);
    } else if (arg == "--file" && hasValue) {
      o.files.push_back(argv[++i]);
    } else if (arg == "--spectrum" && hasValue) {
      o.spectrum = argv[++i];
    }
  }
  if (o.pluginsDir.empty()) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir = path;
    dir.erase(dir.find_last_of('\\') + 1);
    o.pluginsDir = dir + "Plugins";
  }
  return o;
}

// An export as the function type it has; void (*)() converts to and from any function type.
template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// File names matching a pattern in a folder, in name order.
std::vector<std::string> FindFiles(const std::string& dir, const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((dir + "\\" + pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

struct GeneralPlugin {
  std::string file;
  HMODULE module = nullptr;
  host::GeneralPurposePluginRecord* record = nullptr;
};

class StandIn {
 public:
  StandIn(const Options& options) : options_(options), log_(options.logPath, options.logTimes),
      model_(options.versionWord, options.titleSeconds) {
    InitializeCriticalSection(&spectrumLock_);
    unsigned v[5];
    if (std::sscanf(options.spectrum.c_str(), "%u,%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3],
                    &v[4]) == 5) {
      fixed_ = UnpackSpectrum((v[0] & 255) | (v[1] & 255) << 8 | (v[2] & 255) << 16 |
                                  (v[3] & 255) << 24,
                              static_cast<LPARAM>(v[4]));
    }
  }
  ~StandIn() { DeleteCriticalSection(&spectrumLock_); }

  int Run(HINSTANCE instance);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static DWORD WINAPI VisThreadMain(LPVOID self);

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnPlayerMessage(WPARAM wParam, LPARAM lParam);
  void OnCommand(UINT command);
  void OnKey(WPARAM key);
  void OnContextMenu(int x, int y);
  void OnClose();
  void PaintContent(HDC dc);
  void LogEvents();
  void PublishState();

  void LoadGeneralPlugins();
  void ShutdownGeneralPlugins();
  void LoadVisPlugin();
  void StartVis();
  void StopVis();
  void FillSpectrum(host::VisModule* module, int64_t nowMs);
  void VisThread();

  const Options options_;
  Log log_;
  PlayerModel model_;
  HWND window_ = nullptr;
  std::string lastKey_ = "-";
  std::vector<GeneralPlugin> generals_;

  std::string visFile_;
  HMODULE visLibrary_ = nullptr;
  host::VisModule* visModule_ = nullptr;
  HANDLE visThread_ = nullptr;
  DWORD visThreadId_ = 0;
  HANDLE visQueueReady_ = nullptr;
  // StopVis dispatches this window's messages while the thread ends: a start that comes then
  // waits for the stop to finish instead of being dropped.
  bool visStopping_ = false;
  bool visStartPending_ = false;
  volatile LONG playing_ = 0;  // read by the visualization thread
  volatile LONG framesRendered_ = 0;
  CRITICAL_SECTION spectrumLock_;
  FixedSpectrum fixed_;  // under spectrumLock_
};

int StandIn::Run(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = host::kPlayerWindowClass;
  if (!RegisterClassA(&wc)) return 1;

  // Like the real player: a borderless window that paints its own title strip.
  window_ = CreateWindowExA(0, host::kPlayerWindowClass, "Winamp", WS_POPUP | WS_SYSMENU |
                            WS_MINIMIZEBOX | WS_CLIPCHILDREN, options_.x, options_.y, kWidth,
                            kHeight, nullptr, nullptr, instance, this);
  if (!window_) return 1;
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  UpdateWindow(window_);
  SetTimer(window_, kRepaintTimer, 250, nullptr);

  for (const std::string& file : options_.files) model_.AddFile(file);
  LogEvents();
  LoadGeneralPlugins();
  LoadVisPlugin();
  if (options_.visEnabled) StartVis();
  if (options_.play) PostMessageA(window_, WM_COMMAND, host::kCmdPlay, 0);
  log_.Line("ready");

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  log_.Line("exit");
  return 0;
}

LRESULT CALLBACK StandIn::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<StandIn*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self || !self->window_) return DefWindowProcA(window, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

LRESULT StandIn::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case host::kMsgPlayer:
      return OnPlayerMessage(wParam, lParam);
    case WM_COMMAND:
      if (lParam == 0) {
        log_.Line("msg %u %lu %ld 0", message, static_cast<unsigned long>(wParam),
                  static_cast<long>(lParam));
        OnCommand(LOWORD(wParam));
        PublishState();
        InvalidateRect(window_, nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      log_.Line("msg %u %lu %ld 0", message, static_cast<unsigned long>(wParam),
                static_cast<long>(lParam));
      if (message == WM_KEYDOWN) OnKey(wParam);
      return 0;
    case WM_SETTEXT:
    case WM_COPYDATA:
      // Messages that carry addresses: logged so tests can tell whether they arrived.
      log_.Line("msg %u %lu %ld 0", message, static_cast<unsigned long>(wParam),
                static_cast<long>(lParam));
      return DefWindowProcA(window_, message, wParam, lParam);
    case WM_NCHITTEST: {
      const LRESULT hit = DefWindowProcA(window_, message, wParam, lParam);
      return hit == HTCLIENT ? HTCAPTION : hit;  // drag anywhere, as by the player's skin
    }
    case WM_CONTEXTMENU:
      OnContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_TIMER:
      PublishState();
      InvalidateRect(window_, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window_, &ps);
      PaintContent(dc);
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintContent(reinterpret_cast<HDC>(wParam));
      return 0;
    case kStandInSetSpectrum:
      EnterCriticalSection(&spectrumLock_);
      fixed_ = UnpackSpectrum(wParam, lParam);
      LeaveCriticalSection(&spectrumLock_);
      return 0;
    case kStandInFramesRendered:
      return InterlockedCompareExchange(&framesRendered_, 0, 0);
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      if (message >= WM_USER && message <= 0x7FFF) {
        log_.Line("msg %u %lu %ld 0", message, static_cast<unsigned long>(wParam),
                  static_cast<long>(lParam));
        return 0;
      }
      return DefWindowProcA(window_, message, wParam, lParam);
  }
}

LRESULT StandIn::OnPlayerMessage(WPARAM wParam, LPARAM lParam) {
  const int32_t answer = model_.OnPlayerMessage(static_cast<uint32_t>(wParam),
                                                static_cast<uint32_t>(lParam), NowMs());
  log_.Line("msg %u %lu %ld %ld", host::kMsgPlayer, static_cast<unsigned long>(wParam),
            static_cast<long>(lParam), static_cast<long>(answer));
  LogEvents();
  PublishState();
  return answer;
}

void StandIn::OnCommand(UINT command) {
  if (model_.OnCommand(command, NowMs())) return;
  if (command >= kStandInConfigureGeneral && command < kStandInConfigureGeneral + 100) {
    const size_t index = command - kStandInConfigureGeneral;
    if (index < generals_.size() && generals_[index].record->configure) {
      log_.Line("gen configure %s", generals_[index].file.c_str());
      generals_[index].record->configure();
    }
  } else if (command == kStandInStartVis) {
    StartVis();
  } else if (command == kStandInStopVis) {
    StopVis();
  } else if (command == kStandInConfigureVis) {
    if (visModule_ && visModule_->configure) {
      log_.Line("vis configure");
      visModule_->configure(visModule_);
    }
  }
}

// The player's own keys: Z X C V B for previous, play, pause, stop, next; arrows for
// volume and skipping.
void StandIn::OnKey(WPARAM key) {
  static const struct {
    WPARAM key;
    uint32_t command;
    const char* name;
  } kKeys[] = {
      {'Z', host::kCmdPrevious, "Z"}, {'X', host::kCmdPlay, "X"}, {'C', host::kCmdPause, "C"},
      {'V', host::kCmdStop, "V"},     {'B', host::kCmdNext, "B"},
      {VK_UP, host::kCmdVolumeUp, "Up"}, {VK_DOWN, host::kCmdVolumeDown, "Down"},
      {VK_RIGHT, host::kCmdSkipForward, "Right"}, {VK_LEFT, host::kCmdSkipBack, "Left"},
  };
  char name[16];
  std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(key));
  lastKey_ = name;
  for (const auto& k : kKeys) {
    if (k.key == key) {
      lastKey_ = k.name;
      model_.OnCommand(k.command, NowMs());
    }
  }
  PublishState();
  InvalidateRect(window_, nullptr, FALSE);
}

void StandIn::OnContextMenu(int x, int y) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, host::kCmdPlay, "Play");
  AppendMenuA(menu, MF_STRING, host::kCmdPause, "Pause");
  AppendMenuA(menu, MF_STRING, host::kCmdStop, "Stop");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < generals_.size(); ++i) {
    AppendMenuA(menu, MF_STRING, kStandInConfigureGeneral + i,
                ("Configure " + generals_[i].file).c_str());
  }
  if (visModule_) {
    AppendMenuA(menu, MF_STRING, kStandInStartVis, "Start visualization");
    AppendMenuA(menu, MF_STRING, kStandInStopVis, "Stop visualization");
    AppendMenuA(menu, MF_STRING, kStandInConfigureVis, "Configure visualization");
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, 1, "Exit");
  const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, window_,
                                     nullptr);
  DestroyMenu(menu);
  if (chosen == 1) {
    PostMessageA(window_, WM_CLOSE, 0, 0);
  } else if (chosen) {
    OnCommand(chosen);
  }
}

// The player ends the visualization first, then its general-purpose plug-ins.
void StandIn::OnClose() {
  StopVis();
  ShutdownGeneralPlugins();
  DestroyWindow(window_);
}

void StandIn::LogEvents() {
  for (const PlayerModel::Event& e : model_.TakeEvents()) {
    // As the player does: the folder becomes the process's current folder.
    if (e.what == "dir") SetCurrentDirectoryA(e.text.c_str());
    log_.Line("event %s %s", e.what.c_str(), e.text.c_str());
  }
}

void StandIn::PublishState() {
  InterlockedExchange(&playing_, model_.GetState() == PlayerModel::State::Playing);
}

void StandIn::PaintContent(HDC dc) {
  RECT client;
  GetClientRect(window_, &client);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);

  HBRUSH body = CreateSolidBrush(RGB(40, 40, 56));
  FillRect(memory, &client, body);
  DeleteObject(body);
  RECT strip = {0, 0, client.right, 14};
  HBRUSH title = CreateSolidBrush(RGB(70, 70, 110));
  FillRect(memory, &strip, title);
  DeleteObject(title);

  HGDIOBJ oldFont = SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, RGB(230, 230, 240));

  const int64_t now = NowMs();
  const char* state = model_.GetState() == PlayerModel::State::Playing ? "Playing"
                      : model_.GetState() == PlayerModel::State::Paused ? "Paused"
                                                                         : "Stopped";
  const int32_t pos = std::max<int32_t>(0, model_.PositionMs(now)) / 1000;
  const auto& list = model_.Playlist();
  const std::string titleText = list.empty() ? "(empty playlist)" : list[model_.Current()];
  char lines[6][300];
  std::snprintf(lines[0], sizeof lines[0], "STAND-IN PLAYER  version word %04X",
                static_cast<unsigned>(model_.VersionWord()));
  std::snprintf(lines[1], sizeof lines[1], "%s  %d:%02d / %d:%02d   volume %d", state, pos / 60,
                pos % 60, options_.titleSeconds / 60, options_.titleSeconds % 60, model_.Volume());
  std::snprintf(lines[2], sizeof lines[2], "%d/%d %s", list.empty() ? 0 : model_.Current() + 1,
                static_cast<int>(list.size()), titleText.c_str());
  std::snprintf(lines[3], sizeof lines[3], "dir: %s",
                model_.Directory().empty() ? "(unchanged)" : model_.Directory().c_str());
  std::snprintf(lines[4], sizeof lines[4], "plug-ins: %d general, vis %s   key: %s",
                static_cast<int>(generals_.size()),
                visThread_ ? "running" : (visModule_ ? "stopped" : "none"), lastKey_.c_str());
  for (int i = 0; i < 5; ++i) {
    RECT line = {6, 1 + i * 18 + (i ? 4 : 0), client.right - 4, 0};
    line.bottom = line.top + 16;
    DrawTextA(memory, lines[i], -1, &line, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  }

  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

void StandIn::LoadGeneralPlugins() {
  for (const std::string& file : FindFiles(options_.pluginsDir, "gen_*.dll")) {
    HMODULE module = LoadLibraryA((options_.pluginsDir + "\\" + file).c_str());
    if (!module) {
      log_.Line("gen load-failed %s %lu", file.c_str(), GetLastError());
      continue;
    }
    auto get = Export<host::GetGeneralPurposePluginFn>(module, host::kGeneralPurposeExport);
    host::GeneralPurposePluginRecord* record = get ? get() : nullptr;
    if (!record) {
      log_.Line("gen no-record %s", file.c_str());
      FreeLibrary(module);
      continue;
    }
    record->hostWindow = window_;
    record->moduleHandle = module;
    log_.Line("gen load %s %d", file.c_str(), record->headerVersion);
    const int result = record->initialize ? record->initialize() : -1;
    log_.Line("gen initialize %s %d %s", file.c_str(), result,
              record->descriptionText ? record->descriptionText : "");
    generals_.push_back({file, module, record});
  }
}

void StandIn::ShutdownGeneralPlugins() {
  for (GeneralPlugin& plugin : generals_) {
    log_.Line("gen shutdown %s", plugin.file.c_str());
    if (plugin.record->shutdown) plugin.record->shutdown();
    log_.Line("gen shutdown-done %s", plugin.file.c_str());
    FreeLibrary(plugin.module);
  }
  generals_.clear();
}

void StandIn::LoadVisPlugin() {
  const std::vector<std::string> files = FindFiles(options_.pluginsDir, "vis_*.dll");
  if (files.empty()) return;
  visFile_ = files.front();
  visLibrary_ = LoadLibraryA((options_.pluginsDir + "\\" + visFile_).c_str());
  if (!visLibrary_) {
    log_.Line("vis load-failed %s %lu", visFile_.c_str(), GetLastError());
    return;
  }
  auto get = Export<host::GetVisHeaderFn>(visLibrary_, host::kVisExport);
  host::VisHeader* header = get ? get() : nullptr;
  visModule_ = header && header->getModule ? header->getModule(options_.visModule) : nullptr;
  if (!visModule_) {
    log_.Line("vis no-module %s %d", visFile_.c_str(), options_.visModule);
    return;
  }
  visModule_->hostWindow = window_;
  visModule_->moduleHandle = visLibrary_;
  visModule_->sampleRate = 44100;
  visModule_->channelCount = 2;
  log_.Line("vis load %s %d %s", visFile_.c_str(), options_.visModule,
            visModule_->descriptionText ? visModule_->descriptionText : "");
}

void StandIn::StartVis() {
  if (visStopping_) {
    visStartPending_ = true;
    return;
  }
  if (!visModule_ || visThread_) return;
  // A quit message posted before the thread has a queue would be lost: wait for the queue.
  visQueueReady_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  visThread_ = CreateThread(nullptr, 0, VisThreadMain, this, 0, &visThreadId_);
  HANDLE waits[2] = {visQueueReady_, visThread_};
  WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  CloseHandle(visQueueReady_);
  visQueueReady_ = nullptr;
}

// A quit message to the visualization's thread ends it; the thread calls shutdown.
void StandIn::StopVis() {
  visStartPending_ = false;  // a later stop overrides a start still waiting
  if (!visThread_) return;
  visStopping_ = true;
  PostThreadMessageA(visThreadId_, WM_QUIT, 0, 0);
  // The module's windows belong to that thread and may send to ours while it ends.
  while (MsgWaitForMultipleObjects(1, &visThread_, FALSE, INFINITE, QS_ALLINPUT) ==
         WAIT_OBJECT_0 + 1) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  CloseHandle(visThread_);
  visThread_ = nullptr;
  visThreadId_ = 0;
  visStopping_ = false;
  if (visStartPending_) {
    visStartPending_ = false;
    StartVis();
  }
}

DWORD WINAPI StandIn::VisThreadMain(LPVOID self) {
  static_cast<StandIn*>(self)->VisThread();
  return 0;
}

void StandIn::FillSpectrum(host::VisModule* module, int64_t nowMs) {
  EnterCriticalSection(&spectrumLock_);
  const FixedSpectrum fixed = fixed_;
  LeaveCriticalSection(&spectrumLock_);
  if (fixed.split >= 0) {
    for (int channel = 0; channel < 2; ++channel) {
      for (int i = 0; i < host::kSpectrumColumns; ++i) {
        module->spectrumData[channel][i] = i < fixed.split ? fixed.low[channel] : fixed.high[channel];
        module->waveformData[channel][i] = 128;
      }
    }
    return;
  }
  const bool playing = InterlockedCompareExchange(&playing_, 0, 0) != 0;
  const double t = nowMs / 1000.0;
  for (int channel = 0; channel < 2; ++channel) {
    // Each channel swells and fades at its own phase; energy falls off with frequency.
    const double level = playing ? 0.5 + 0.5 * std::sin(2 * kPi * 0.4 * t + channel * kPi / 2)
                                 : 0.0;
    for (int i = 0; i < host::kSpectrumColumns; ++i) {
      const double tilt = 1.0 - static_cast<double>(i) / host::kSpectrumColumns;
      const double ripple = 0.75 + 0.25 * std::sin(i * 0.21 + t * 3.0);
      module->spectrumData[channel][i] = static_cast<unsigned char>(
          std::clamp(255.0 * level * tilt * tilt * ripple, 0.0, 255.0));
      module->waveformData[channel][i] = static_cast<unsigned char>(
          playing ? 128 + 100 * level * std::sin(i * 0.3 + t * 40) : 128);
    }
  }
}

void StandIn::VisThread() {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
  SetEvent(visQueueReady_);
  const int result = visModule_->initialize ? visModule_->initialize(visModule_) : 1;
  log_.Line("vis initialize %d", result);
  if (result != 0) return;
  long frames = 0;
  for (;;) {
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (quit) break;
    FillSpectrum(visModule_, NowMs());
    visModule_->render(visModule_);
    InterlockedIncrement(&framesRendered_);
    if (frames++ == 0) log_.Line("vis render-first");
    const DWORD delay = std::clamp<int32_t>(visModule_->delayMillis, 10, 100);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, delay, QS_ALLINPUT);
  }
  log_.Line("vis shutdown %ld", frames);
  if (visModule_->shutdown) visModule_->shutdown(visModule_);
  log_.Line("vis shutdown-done");
}

}  // namespace

int main(int argc, char** argv) {
  StandIn standIn(ParseOptions(argc, argv));
  return standIn.Run(GetModuleHandleA(nullptr));
}
