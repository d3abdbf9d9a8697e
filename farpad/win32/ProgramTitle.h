// The caption of farpad's own message boxes and prompts.
#pragma once

namespace farpad {

inline constexpr char kProgramTitle[] = "Farcontrol";

}  // namespace farpad
