// The conversion error shown to the user when text that should be a number is not.
#pragma once

#include <stdexcept>
#include <string>

class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

// Throws EConvertError("'TEXT' is not a valid integer value").
[[noreturn]] void ThrowNotAnInteger(const std::string& text);
