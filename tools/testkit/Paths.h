// Where things are, as the Windows side sees them.
#pragma once

#include <string>

// The Windows path of a Linux path, as Wine's Z: drive shows it.
std::string WindowsPath(const std::string& linuxPath);

// The folder of the running program (Windows path, no trailing backslash).
std::string ProgramFolder();
