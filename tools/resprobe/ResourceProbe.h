// What a process holds, taken from outside it: kernel handles, GDI and USER objects, and the
// private memory it has committed. Works under Wine, where GetGuiResources answers 0.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

struct ResourceCounts {
  long kernelHandles = -1;
  long gdiObjects = -1;
  long userObjects = -1;
  int64_t privateBytes = -1;
};

// "handles 52, GDI 31, USER 12, private 2.1 MiB"
std::string Describe(const ResourceCounts& counts);

// Measures one process of this machine (same word size as the caller). The first measurement
// loads resprobe.dll into the process, so take a first one before the figures that count.
class ResourceProbe {
 public:
  explicit ResourceProbe(DWORD processId);
  ~ResourceProbe();
  ResourceProbe(const ResourceProbe&) = delete;
  ResourceProbe& operator=(const ResourceProbe&) = delete;

  bool Opened() const { return process_ != nullptr; }
  // Every figure, or -1 for one that could not be taken.
  ResourceCounts Measure();

  // Kernel handles: every handle value the process has open, found by duplicating it (the
  // process's handle count is a stub under Wine 8 and answers 0).
  long KernelHandles() const;
  // The open handles by object type ("Event", "Thread", ...), to see what a growth is made of.
  std::map<std::string, long> KernelHandleTypes() const;
  // The GDI objects by type ("bitmap", "brush", ...).
  std::map<std::string, long> GdiObjectTypes();
  // Committed private memory: the sum of the process's committed private regions.
  int64_t PrivateBytes() const;

 private:
  bool LoadProbe();
  long RunProbe(const char* function, void* parameter = nullptr, DWORD timeoutMs = 60000);

  HANDLE process_ = nullptr;
  uintptr_t remoteModule_ = 0;
};

// What differs between two KernelHandleTypes or GdiObjectTypes answers: "Event +2, Thread -1"; empty when none.
std::string HandleTypeChange(const std::map<std::string, long>& before,
                             const std::map<std::string, long>& after);

// The full path of resprobe.dll beside the running program, for a process to load.
std::string ProbeDllPath();
