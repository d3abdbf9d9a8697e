// The stand-in's plug-in host: general-purpose plug-ins and one visualization, loaded from a
// plug-ins folder and driven in the player's order, the visualization on a thread of its own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/win32/Handles.h"
#include "host/PluginRecords.h"
#include "tools/standin/Log.h"
#include "tools/standin/TestSignal.h"

class PluginHost {
 public:
  // frameDelay: the pause between frames in milliseconds, or the module's own (10 to 100) when
  // negative; soak runs render as fast as they can.
  PluginHost(Log& log, std::string pluginsDir, int visModuleIndex, FixedSpectrum spectrum,
             int frameDelay = -1);
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // The gen_*.dll in name order: loaded, their records given the player's window, initialized.
  void LoadGeneralPlugins(HWND player);
  // Each one's shutdown, then the library goes.
  void ShutdownGeneralPlugins();
  size_t GeneralCount() const { return generals_.size(); }
  const std::string& GeneralFile(size_t index) const { return generals_[index].file; }
  void ConfigureGeneral(size_t index);

  // The first vis_*.dll and its module of the chosen index, its record filled in.
  void LoadVisPlugin(HWND player);
  // Another module of the loaded library, its record filled in; false while the
  // visualization runs or when there is no such module.
  bool SelectVisModule(int index, HWND player);
  // The library let go while the visualization is stopped, as a player does when the user
  // picks another plug-in; false while it runs.
  bool UnloadVisPlugin();
  bool HasVis() const { return visModule_ != nullptr; }
  bool VisRunning() const { return static_cast<bool>(visThread_); }
  // Starts the visualization's thread, which calls initialize and then render once a frame.
  void StartVis();
  // A quit message to the visualization's thread ends it; the thread calls shutdown. This
  // thread's messages are dispatched meanwhile: the module's windows may send to the player.
  void StopVis();
  void ConfigureVis();

  // What the visualization's thread reads for each frame.
  void SetPlaying(bool playing);
  // While held, the visualization's thread keeps handling its windows' messages but calls no
  // render; a hold returns once no frame is being drawn any more.
  void HoldVis(bool hold);
  void SetSpectrum(const FixedSpectrum& spectrum);
  long FramesRendered() const;

 private:
  struct GeneralPlugin {
    std::string file;
    win32::Module module;
    host::GeneralPurposePluginRecord* record = nullptr;
  };

  static DWORD WINAPI VisThreadMain(LPVOID self);
  void VisThread();

  bool FillVisRecord(HWND player);

  Log& log_;
  const std::string pluginsDir_;
  int visModuleIndex_;
  const int frameDelay_;
  std::vector<GeneralPlugin> generals_;

  std::string visFile_;
  win32::Module visLibrary_;
  host::VisHeader* visHeader_ = nullptr;
  host::VisModule* visModule_ = nullptr;
  win32::KernelHandle visThread_;
  DWORD visThreadId_ = 0;
  win32::KernelHandle visQueueReady_;
  // StopVis dispatches this thread's messages while the thread ends: a start that comes then
  // waits for the stop to finish instead of being dropped.
  bool visStopping_ = false;
  bool visStartPending_ = false;
  // A settings sheet of the visualization open on this thread: its library must stay.
  bool visConfiguring_ = false;
  volatile LONG playing_ = 0;  // read by the visualization thread
  volatile LONG holding_ = 0;  // read by the visualization thread
  win32::KernelHandle held_;   // set by the visualization thread while it holds
  volatile LONG framesRendered_ = 0;
  CRITICAL_SECTION spectrumLock_;
  FixedSpectrum spectrum_;  // under spectrumLock_
};
