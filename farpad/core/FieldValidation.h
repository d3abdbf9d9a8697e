// Rules of the dialogs' data exchange: reading an integer field and the standard prompts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace farpad {

// A whole decimal integer with an optional sign; spaces and tabs around it are allowed.
// Nothing for an empty text, anything after the digits, or a number beyond 32 bits.
std::optional<int32_t> parseIntegerField(std::string_view text);

inline constexpr char kIntegerPrompt[] = "Please enter an integer.";
std::string integerRangePrompt(int32_t minimum, int32_t maximum);
std::string textLengthPrompt(size_t maximum);

// An integer field checked against its range: the value, or the prompt to show.
struct IntegerFieldResult {
  std::optional<int32_t> value;
  std::string prompt;
};
IntegerFieldResult checkIntegerField(std::string_view text, int32_t minimum, int32_t maximum);

}  // namespace farpad
