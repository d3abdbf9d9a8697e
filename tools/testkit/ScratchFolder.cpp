// Folders a test makes for itself and removes again.
#include "tools/testkit/ScratchFolder.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// A program that has just ended (a player unloading a plug-in from the folder, say) may hold
// a file for a moment longer.
bool DeleteSoon(const std::string& file) {
  // Up to 50 tries, 100 ms apart, about 5 s in all; a file that is already gone counts as deleted.
  for (int i = 0; i < 50; ++i) {
    if (DeleteFileA(file.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    Sleep(100);
  }
  return false;
}

// Depth first: the files and subfolders go before the folder itself, since RemoveDirectoryA
// removes only empty folders. Failures are ignored, and a path that does not exist gives nothing
// to find and nothing to remove.
void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      const std::string full = path + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        DeleteSoon(full);
      }
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name) {
  // One count for every ScratchFolder of the process, raised atomically so threads never share a
  // number. Name "testkit-hang" in process 1234 gives "testkit-hang-1234-1" in the temporary
  // folder first, then "-2".
  static LONG counter = 0;
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  path_ = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(InterlockedIncrement(&counter));
  RemoveTree(path_);  // left by an earlier process of the same number
  if (!CreateDirectoryA(path_.c_str(), nullptr)) {
    throw std::runtime_error("cannot make the folder " + path_);
  }
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

void ScratchFolder::AddFile(const std::string& name, const std::string& text) const {
  // Opening truncates an existing file; closing before the check also catches a write that failed
  // while flushing.
  std::ofstream file(PathOf(name), std::ios::binary);
  file << text;
  file.close();
  if (!file) throw std::runtime_error("cannot write " + PathOf(name));
}

void ScratchFolder::AddFolder(const std::string& name) const {
  // Makes one level only, and fails when the name already exists or its parent folder does not.
  if (!CreateDirectoryA(PathOf(name).c_str(), nullptr)) {
    throw std::runtime_error("cannot make the folder " + PathOf(name));
  }
}

std::string ScratchFolder::FileText(const std::string& name) const {
  // A file that cannot be opened gives an empty string.
  std::ifstream in(PathOf(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ScratchFolder::Holds(const std::string& name) const {
  // True for folders as well as files.
  return GetFileAttributesA(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

CurrentFolder::CurrentFolder(const std::string& path) {
  char previous[MAX_PATH] = {};
  // The previous folder is saved even when entering fails, and the destructor always goes back to
  // it.
  GetCurrentDirectoryA(MAX_PATH, previous);
  previous_ = previous;
  entered_ = SetCurrentDirectoryA(path.c_str()) != FALSE;
}

CurrentFolder::~CurrentFolder() { SetCurrentDirectoryA(previous_.c_str()); }
