// Taking a process's resource figures from outside: handles by duplication, memory by walking
// its address space, GUI objects through a probe library loaded into it.
#include "tools/resprobe/ResourceProbe.h"

#include <psapi.h>

#include <cstdio>

namespace {

// Handle values are multiples of 4 from 4, handed out lowest first; past this many unused
// values in a row no more are open.
constexpr uintptr_t kHandleGap = 4096;
constexpr uintptr_t kHandleLimit = 1 << 20;

const char kProbeName[] = "resprobe.dll";

}  // namespace

std::string Describe(const ResourceCounts& c) {
  char text[160];
  std::snprintf(text, sizeof text, "handles %ld, GDI %ld, USER %ld, private %.1f MiB",
                c.kernelHandles, c.gdiObjects, c.userObjects,
                static_cast<double>(c.privateBytes) / (1024.0 * 1024.0));
  return text;
}

std::string ProbeDllPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string text = path;
  return text.substr(0, text.find_last_of('\\') + 1) + kProbeName;
}

ResourceProbe::ResourceProbe(DWORD processId)
    : process_(OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId)) {}

ResourceProbe::~ResourceProbe() {
  if (process_) CloseHandle(process_);
}

long ResourceProbe::KernelHandles() const {
  if (!process_) return -1;
  long count = 0;
  uintptr_t lastOpen = 0;
  for (uintptr_t value = 4; value < kHandleLimit && value - lastOpen <= kHandleGap * 4;
       value += 4) {
    HANDLE copy = nullptr;
    if (DuplicateHandle(process_, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0,
                        FALSE, DUPLICATE_SAME_ACCESS)) {
      CloseHandle(copy);
    } else if (GetLastError() == ERROR_INVALID_HANDLE) {
      continue;
    }
    // Open, whether or not it could be duplicated.
    ++count;
    lastOpen = value;
  }
  return count;
}

int64_t ResourceProbe::PrivateBytes() const {
  if (!process_) return -1;
  int64_t total = 0;
  uintptr_t address = 0;
  MEMORY_BASIC_INFORMATION info;
  while (VirtualQueryEx(process_, reinterpret_cast<LPCVOID>(address), &info, sizeof info) ==
         sizeof info) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) {
      total += static_cast<int64_t>(info.RegionSize);
    }
    const uintptr_t next = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
}

bool ResourceProbe::LoadProbe() {
  if (remoteModule_) return true;
  if (!process_) return false;
  const std::string path = ProbeDllPath();
  void* remotePath = VirtualAllocEx(process_, nullptr, path.size() + 1, MEM_COMMIT | MEM_RESERVE,
                                    PAGE_READWRITE);
  if (!remotePath) return false;
  bool loaded = false;
  if (WriteProcessMemory(process_, remotePath, path.c_str(), path.size() + 1, nullptr)) {
    // LoadLibraryA sits at the same address in every process of this word size.
    auto* loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<uintptr_t>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
    HANDLE thread = CreateRemoteThread(process_, nullptr, 0, loadLibrary, remotePath, 0, nullptr);
    if (thread) {
      loaded = WaitForSingleObject(thread, 60000) == WAIT_OBJECT_0;
      CloseHandle(thread);
    }
  }
  VirtualFreeEx(process_, remotePath, 0, MEM_RELEASE);
  if (!loaded) return false;
  // The thread's exit code holds only the low half of a 64-bit module: look it up instead.
  HMODULE modules[1024];
  DWORD needed = 0;
  if (!EnumProcessModules(process_, modules, sizeof modules, &needed)) return false;
  for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
    char name[MAX_PATH] = {};
    if (GetModuleBaseNameA(process_, modules[i], name, sizeof name) &&
        lstrcmpiA(name, kProbeName) == 0) {
      remoteModule_ = reinterpret_cast<uintptr_t>(modules[i]);
      return true;
    }
  }
  return false;
}

long ResourceProbe::RunProbe(const char* function, DWORD timeoutMs) {
  if (!LoadProbe()) return -1;
  static HMODULE local = LoadLibraryA(ProbeDllPath().c_str());
  if (!local) return -1;
  FARPROC localFunction = GetProcAddress(local, function);
  if (!localFunction) return -1;
  const uintptr_t offset = reinterpret_cast<uintptr_t>(localFunction) -
                           reinterpret_cast<uintptr_t>(local);
  HANDLE thread = CreateRemoteThread(process_, nullptr, 0,
                                     reinterpret_cast<LPTHREAD_START_ROUTINE>(remoteModule_ + offset),
                                     nullptr, 0, nullptr);
  if (!thread) return -1;
  long result = -1;
  DWORD code = 0;
  if (WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &code)) {
    result = static_cast<long>(code);
  }
  CloseHandle(thread);
  return result;
}

ResourceCounts ResourceProbe::Measure() {
  ResourceCounts counts;
  counts.gdiObjects = RunProbe("CountGdiObjects");
  counts.userObjects = RunProbe("CountUserObjects");
  counts.kernelHandles = KernelHandles();
  counts.privateBytes = PrivateBytes();
  return counts;
}
