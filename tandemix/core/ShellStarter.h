// Asking the shell to open a program, web address or mail link with its default handler.
#pragma once

#include <string>

inline constexpr int kShowNormal = 5;      // shows the window normally
inline constexpr int kShowNoActivate = 8;  // shows the window without activating it

class ShellStarter {
 public:
  virtual ~ShellStarter() = default;
  // No parameters and no working folder; failures are not reported.
  virtual void Open(const std::string& target, int showCommand) = 0;
};
