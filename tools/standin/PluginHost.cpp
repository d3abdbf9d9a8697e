// The stand-in's plug-in host.
#include "tools/standin/PluginHost.h"

#include <algorithm>

#include "tools/standin/Clock.h"

// The spectrum handed to the module must have as many bins as its record has columns; a mismatch
// fails at compile time rather than overrunning the module's arrays.
static_assert(kSpectrumBins == host::kSpectrumColumns);

namespace {

// An export as the function type it has; void (*)() converts to and from any function type.
template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  // GetProcAddress returns a generic function pointer; going through void (*)() gives a defined
  // cast to the export's real type. A missing export yields null, which callers test before
  // calling.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// File names matching a pattern in a folder, in name order.
std::vector<std::string> FindFiles(const std::string& dir, const char* pattern) {
  // Only plain files are kept, sorted by std::string order, which is byte order and so
  // case-sensitive: "gen_B.dll" comes before "gen_a.dll".
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  const HANDLE first = FindFirstFileA((dir + "\\" + pattern).c_str(), &data);
  // A missing folder or no match gives an empty list rather than an error.
  if (first == INVALID_HANDLE_VALUE) return names;
  // The find handle is closed when this scope ends, including when FindNextFileA stops the loop.
  const win32::FindHandle find(first);
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileA(find.get(), &data));
  // The sort makes load order independent of the order the file system returns names in.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

PluginHost::PluginHost(Log& log, std::string pluginsDir, int visModuleIndex,
                       FixedSpectrum spectrum, int frameDelay)
    : log_(log), pluginsDir_(std::move(pluginsDir)), visModuleIndex_(visModuleIndex),
      frameDelay_(frameDelay), spectrum_(spectrum) {
  InitializeCriticalSection(&spectrumLock_);
}

PluginHost::~PluginHost() {
  // A visualization thread still running may be inside the module: the process's end unloads
  // it instead.
  if (visThread_) visLibrary_.release();
  DeleteCriticalSection(&spectrumLock_);
}

void PluginHost::LoadGeneralPlugins(HWND player) {
  for (const std::string& file : FindFiles(pluginsDir_, "gen_*.dll")) {
    // Each library is loaded on its own; a failure logs the error code and moves on to the next
    // file.
    win32::Module module(LoadLibraryA((pluginsDir_ + "\\" + file).c_str()));
    if (!module) {
      log_.Line("gen load-failed %s %lu", file.c_str(), GetLastError());
      continue;
    }
    auto get = Export<host::GetGeneralPurposePluginFn>(module.get(), host::kGeneralPurposeExport);
    host::GeneralPurposePluginRecord* record = get ? get() : nullptr;
    if (!record) {
      log_.Line("gen no-record %s", file.c_str());
      continue;
    }
    // The window and module handle are filled in before initialize, so initialize can already use
    // them.
    record->hostWindow = player;
    record->moduleHandle = module.get();
    log_.Line("gen load %s %d", file.c_str(), record->headerVersion);
    // A record without initialize is logged with result -1 but still kept, so it gets shutdown and
    // can be configured.
    const int result = record->initialize ? record->initialize() : -1;
    log_.Line("gen initialize %s %d %s", file.c_str(), result,
              record->descriptionText ? record->descriptionText : "");
    // The module handle moves into the list, keeping the library loaded until
    // ShutdownGeneralPlugins resets it.
    generals_.push_back({file, std::move(module), record});
  }
}

void PluginHost::ShutdownGeneralPlugins() {
  for (GeneralPlugin& plugin : generals_) {
    log_.Line("gen shutdown %s", plugin.file.c_str());
    // Shutdown runs while the library is still loaded; the reset below unloads it only after
    // shutdown returns.
    if (plugin.record->shutdown) plugin.record->shutdown();
    log_.Line("gen shutdown-done %s", plugin.file.c_str());
    plugin.module.reset();
  }
  generals_.clear();
}

void PluginHost::ConfigureGeneral(size_t index) {
  // Indexes past the end are ignored, so a command number in the reserved range with no plug-in
  // behind it does nothing.
  if (index < generals_.size() && generals_[index].record->configure) {
    log_.Line("gen configure %s", generals_[index].file.c_str());
    generals_[index].record->configure();
  }
}

void PluginHost::LoadVisPlugin(HWND player) {
  const std::vector<std::string> files = FindFiles(pluginsDir_, "vis_*.dll");
  if (files.empty()) return;
  // Only the first match by name is used. The name is stored before loading so a failed load can
  // be logged with it.
  visFile_ = files.front();
  visLibrary_.reset(LoadLibraryA((pluginsDir_ + "\\" + visFile_).c_str()));
  if (!visLibrary_) {
    log_.Line("vis load-failed %s %lu", visFile_.c_str(), GetLastError());
    return;
  }
  auto get = Export<host::GetVisHeaderFn>(visLibrary_.get(), host::kVisExport);
  // A missing export leaves visHeader_ null, and FillVisRecord then logs "no-module" instead of
  // failing here.
  visHeader_ = get ? get() : nullptr;
  FillVisRecord(player);
}

bool PluginHost::FillVisRecord(HWND player) {
  visModule_ = visHeader_ && visHeader_->getModule ? visHeader_->getModule(visModuleIndex_)
                                                   : nullptr;
  if (!visModule_) {
    log_.Line("vis no-module %s %d", visFile_.c_str(), visModuleIndex_);
    return false;
  }
  visModule_->hostWindow = player;
  visModule_->moduleHandle = visLibrary_.get();
  // The record is given a fixed format of 44100 Hz and two channels; FillSpectrum writes the data
  // that render reads.
  visModule_->sampleRate = 44100;
  visModule_->channelCount = 2;
  log_.Line("vis load %s %d %s", visFile_.c_str(), visModuleIndex_,
            visModule_->descriptionText ? visModule_->descriptionText : "");
  return true;
}

bool PluginHost::SelectVisModule(int index, HWND player) {
  // The record can only change while no thread renders with it, no stop is still dispatching
  // messages, and no settings sheet holds the module.
  if (visThread_ || visStopping_ || visConfiguring_ || !visHeader_) return false;
  visModuleIndex_ = index;
  return FillVisRecord(player);
}

bool PluginHost::UnloadVisPlugin() {
  if (visThread_ || visStopping_ || visConfiguring_ || !visLibrary_) return false;
  visStartPending_ = false;
  // The pointers into the library are cleared before it unloads, so HasVis reports false and no
  // later start can reach freed code.
  visModule_ = nullptr;
  visHeader_ = nullptr;
  visLibrary_.reset();
  log_.Line("vis unload %s", visFile_.c_str());
  return true;
}

void PluginHost::StartVis() {
  if (visStopping_) {
    // A start that arrives while StopVis is dispatching messages is recorded and carried out by
    // StopVis once the old thread has ended.
    visStartPending_ = true;
    return;
  }
  if (!visModule_ || visThread_) return;
  // A quit message posted before the thread has a queue would be lost: wait for the queue.
  visQueueReady_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  visThread_.reset(CreateThread(nullptr, 0, VisThreadMain, this, 0, &visThreadId_));
  HANDLE waits[2] = {visQueueReady_.get(), visThread_.get()};
  // The wait ends on the queue event, or on the thread handle if the thread ends first, so it
  // cannot hang.
  WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  visQueueReady_.reset();
}

void PluginHost::StopVis() {
  visStartPending_ = false;  // a later stop overrides a start still waiting
  if (!visThread_) return;
  visStopping_ = true;
  // The thread already has a queue, because StartVis waited for it, so this quit message is not
  // lost.
  PostThreadMessageA(visThreadId_, WM_QUIT, 0, 0);
  const HANDLE thread = visThread_.get();
  // WAIT_OBJECT_0 means the thread has ended; WAIT_OBJECT_0 + 1 means messages arrived, which are
  // dispatched before waiting again.
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // A quit meant for this thread is posted again so the main loop still ends. The break only
        // leaves the inner loop, and waiting goes on.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  visThread_.reset();
  visThreadId_ = 0;
  visStopping_ = false;
  if (visStartPending_) {
    visStartPending_ = false;
    // A start that came in during the stop runs now, once visStopping_ is false again.
    StartVis();
  }
}

void PluginHost::ConfigureVis() {
  if (visModule_ && visModule_->configure) {
    log_.Line("vis configure");
    // The earlier value is kept because configure can run its own message loop and reach
    // ConfigureVis again; the flag is cleared only when the outermost call returns.
    const bool outer = visConfiguring_;
    visConfiguring_ = true;
    visModule_->configure(visModule_);
    visConfiguring_ = outer;
  }
}

void PluginHost::SetPlaying(bool playing) { InterlockedExchange(&playing_, playing ? 1 : 0); }

void PluginHost::HoldVis(bool hold) {
  if (!held_) held_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // The event is cleared before the flag is set, so a signal left from an earlier hold cannot end
  // this wait early.
  ResetEvent(held_.get());
  InterlockedExchange(&holding_, hold ? 1 : 0);
  // A release only clears the flag; the thread draws again at its next pass through the loop.
  if (!hold || !visThread_) return;
  // The frame being drawn ends first; this thread's messages are handled meanwhile, as the
  // visualization's windows may send to the player.
  const HANDLE waits[2] = {held_.get(), visThread_.get()};
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 10000 &&
         MsgWaitForMultipleObjects(2, waits, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 2) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

void PluginHost::SetSpectrum(const FixedSpectrum& spectrum) {
  EnterCriticalSection(&spectrumLock_);
  spectrum_ = spectrum;
  LeaveCriticalSection(&spectrumLock_);
}

long PluginHost::FramesRendered() const {
  // Comparing with 0 and swapping in 0 changes nothing and gives an atomic read. The const_cast is
  // there only because the API takes a non-const pointer.
  return InterlockedCompareExchange(const_cast<volatile LONG*>(&framesRendered_), 0, 0);
}

DWORD WINAPI PluginHost::VisThreadMain(LPVOID self) {
  static_cast<PluginHost*>(self)->VisThread();
  return 0;
}

void PluginHost::VisThread() {
  MSG msg;
  // PM_NOREMOVE creates the queue without taking a message, so StartVis's wait can end and a later
  // WM_QUIT can be posted.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its queue
  SetEvent(visQueueReady_.get());
  const int result = visModule_->initialize ? visModule_->initialize(visModule_) : 1;
  log_.Line("vis initialize %d", result);
  // A nonzero result, or a missing initialize, which counts as 1, ends the thread with no frames
  // and without calling shutdown.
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
    const DWORD delay =
        frameDelay_ >= 0 ? frameDelay_ : std::clamp<int32_t>(visModule_->delayMillis, 10, 100);
    if (InterlockedCompareExchange(&holding_, 0, 0) != 0) {
      // Setting held_ tells HoldVis that no frame is being drawn. held_ exists here because
      // HoldVis creates it before it sets holding_.
      SetEvent(held_.get());
      MsgWaitForMultipleObjects(0, nullptr, FALSE, delay, QS_ALLINPUT);
      continue;
    }
    EnterCriticalSection(&spectrumLock_);
    // The spectrum is copied under the lock, so render runs without holding it and SetSpectrum
    // never waits for a frame.
    const FixedSpectrum spectrum = spectrum_;
    LeaveCriticalSection(&spectrumLock_);
    FillSpectrum(spectrum, InterlockedCompareExchange(&playing_, 0, 0) != 0, NowMs(),
                 visModule_->spectrumData, visModule_->waveformData);
    visModule_->render(visModule_);
    InterlockedIncrement(&framesRendered_);
    if (frames++ == 0) log_.Line("vis render-first");
    // Waiting with no handles sleeps for the delay but wakes early on input, so the module's
    // windows stay responsive.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, delay, QS_ALLINPUT);
  }
  log_.Line("vis shutdown %ld", frames);
  // Shutdown is reached only after a successful initialize, when a WM_QUIT has left the loop.
  if (visModule_->shutdown) visModule_->shutdown(visModule_);
  log_.Line("vis shutdown-done");
}
