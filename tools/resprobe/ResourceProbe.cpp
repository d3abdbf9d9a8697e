// Taking a process's resource figures from outside: handles by duplication, memory by walking
// its address space, GUI objects through a probe library loaded into it.
#include "tools/resprobe/ResourceProbe.h"

#include <psapi.h>
#include <winternl.h>

#include <cstdio>

namespace {

// Handle values are multiples of 4 from 4, handed out lowest first; past this many unused
// values in a row no more are open.
constexpr uintptr_t kHandleGap = 4096;
// Values stop being tried at this bound even when the gap of unused values was never reached.
constexpr uintptr_t kHandleLimit = 1 << 20;

const char kProbeName[] = "resprobe.dll";

}  // namespace

// Each count is printed with %ld, so a figure that failed shows as -1; private bytes are divided
// by 1,048,576, so 2,202,009 bytes prints as 2.1 MiB.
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
  // Everything up to and including the last backslash is kept and the DLL name appended:
  // C:\tools\x.exe gives C:\tools\resprobe.dll. Without a backslash, npos + 1 is 0 and only the
  // bare name is left.
  return text.substr(0, text.find_last_of('\\') + 1) + kProbeName;
}

// On failure process_ stays null; Opened then reports false and Measure answers -1 for every
// figure.
ResourceProbe::ResourceProbe(DWORD processId)
    : process_(OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId)) {}

ResourceProbe::~ResourceProbe() {
  if (process_) CloseHandle(process_);
}

namespace {

// Calls `found` with a copy of every open handle of the process (null when it could not be
// copied); the copy is closed afterwards.
template <typename Found>
void EachHandle(HANDLE process, Found found) {
  uintptr_t lastOpen = 0;
  // The walk ends after 16,384 value units (4096 handle values) with nothing open: if the last
  // open handle is 0x200, values up to 0x4200 are still tried.
  for (uintptr_t value = 4; value < kHandleLimit && value - lastOpen <= kHandleGap * 4;
       value += 4) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
      // ERROR_INVALID_HANDLE means nothing is open at this value, so found is not called and
      // lastOpen stays where it was; any other failure still counts as an open handle that could
      // not be copied.
      if (GetLastError() == ERROR_INVALID_HANDLE) continue;
      copy = nullptr;  // open, whether or not it could be copied
    }
    found(copy);
    if (copy) CloseHandle(copy);
    lastOpen = value;
  }
}

// NtQueryObject is looked up once from ntdll; a missing export or a negative NTSTATUS gives
// "(unknown)".
std::string TypeOf(HANDLE handle) {
  if (!handle) return "(not copied)";
  using Query = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
  static const auto query = reinterpret_cast<Query>(reinterpret_cast<uintptr_t>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
  alignas(8) unsigned char buffer[1024];
  ULONG length = 0;
  if (!query || query(handle, ObjectTypeInformation, buffer, sizeof buffer, &length) < 0) {
    return "(unknown)";
  }
  const auto* info = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer);
  std::string name;
  // Length is given in bytes, so it is divided by the size of a wide character, and each character
  // is narrowed by dropping its high byte, which leaves ASCII names as they are.
  for (USHORT i = 0; i < info->TypeName.Length / sizeof(WCHAR); ++i) {
    name += static_cast<char>(info->TypeName.Buffer[i]);
  }
  return name;
}

}  // namespace

long ResourceProbe::KernelHandles() const {
  if (!process_) return -1;
  long count = 0;
  EachHandle(process_, [&](HANDLE) { ++count; });
  return count;
}

std::map<std::string, long> ResourceProbe::KernelHandleTypes() const {
  std::map<std::string, long> types;
  // A handle that could not be copied counts under "(not copied)", so the counts add up to what
  // KernelHandles finds at the same moment.
  if (process_) EachHandle(process_, [&](HANDLE copy) { ++types[TypeOf(copy)]; });
  return types;
}

std::string HandleTypeChange(const std::map<std::string, long>& before,
                             const std::map<std::string, long>& after) {
  std::map<std::string, long> change;
  // The after counts are added and the before counts subtracted, so a type found only before shows
  // as negative: before {Event 3, Thread 2} and after {Event 5} give "Event +2, Thread -2".
  for (const auto& [type, count] : after) change[type] += count;
  for (const auto& [type, count] : before) change[type] -= count;
  std::string text;
  for (const auto& [type, delta] : change) {
    if (delta == 0) continue;
    if (!text.empty()) text += ", ";
    text += type + (delta > 0 ? " +" : " ") + std::to_string(delta);
  }
  return text;
}

int64_t ResourceProbe::PrivateBytes() const {
  if (!process_) return -1;
  int64_t total = 0;
  uintptr_t address = 0;
  MEMORY_BASIC_INFORMATION info;
  // VirtualQueryEx fails past the last region of the address space, which ends the walk.
  while (VirtualQueryEx(process_, reinterpret_cast<LPCVOID>(address), &info, sizeof info) ==
         sizeof info) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) {
      total += static_cast<int64_t>(info.RegionSize);
    }
    const uintptr_t next = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    // Stops when a region's end wraps around or does not move forward, which would otherwise loop
    // for ever.
    if (next <= address) break;
    address = next;
  }
  return total;
}

bool ResourceProbe::LoadProbe() {
  // The library is loaded once per probe; later calls reuse the remembered module base.
  if (remoteModule_) return true;
  if (!process_) return false;
  const std::string path = ProbeDllPath();
  // The path has to be in the target's memory, because LoadLibraryA runs there and reads its
  // argument there; the extra byte carries the terminating zero.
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
  // needed can be larger than the buffer when the process has more than 1024 modules, so the index
  // is also capped at the array size.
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

long ResourceProbe::RunProbe(const char* function, void* parameter, DWORD timeoutMs) {
  if (!LoadProbe()) return -1;
  static HMODULE local = LoadLibraryA(ProbeDllPath().c_str());
  if (!local) return -1;
  FARPROC localFunction = GetProcAddress(local, function);
  if (!localFunction) return -1;
  // The export's offset from the DLL's base here is added to the remote base. This works because
  // both processes load the same file; the local copy is loaded once and kept until the program
  // ends.
  const uintptr_t offset = reinterpret_cast<uintptr_t>(localFunction) -
                           reinterpret_cast<uintptr_t>(local);
  HANDLE thread = CreateRemoteThread(process_, nullptr, 0,
                                     reinterpret_cast<LPTHREAD_START_ROUTINE>(remoteModule_ + offset),
                                     parameter, 0, nullptr);
  if (!thread) return -1;
  long result = -1;
  DWORD code = 0;
  // A thread that does not end within timeoutMs, or whose exit code cannot be read, gives -1.
  if (WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &code)) {
    result = static_cast<long>(code);
  }
  CloseHandle(thread);
  return result;
}

std::map<std::string, long> ResourceProbe::GdiObjectTypes() {
  // Indexed by the type number GetObjectType returns, so entry 0 is unused and 1 is pen.
  static const char* const kNames[] = {"",       "pen",      "brush",    "DC",     "metafile DC",
                                       "palette", "font",     "bitmap",   "region", "metafile",
                                       "memory DC", "extended pen", "enhanced metafile DC",
                                       "enhanced metafile", "colour space"};
  std::map<std::string, long> types;
  for (uintptr_t type = 1; type < sizeof kNames / sizeof kNames[0]; ++type) {
    // One remote thread is run per type, 14 in all; a type whose count is 0 is left out of the
    // map.
    const long count = RunProbe("CountGdiObjectsOfType", reinterpret_cast<void*>(type));
    if (count != 0) types[kNames[type]] = count;
  }
  return types;
}

ResourceCounts ResourceProbe::Measure() {
  ResourceCounts counts;
  // The GUI counts come first because the first call also loads the probe library; if loading
  // fails, both are -1, while the handle and memory figures are still taken.
  counts.gdiObjects = RunProbe("CountGdiObjects");
  counts.userObjects = RunProbe("CountUserObjects");
  counts.kernelHandles = KernelHandles();
  counts.privateBytes = PrivateBytes();
  return counts;
}
