// The port text of a socket read as a decimal port number.
#pragma once

#include <optional>
#include <string>

// Digits only, 0 to 65535; anything else has no number (service names are looked up by the
// platform before this is asked).
std::optional<unsigned short> DecimalPort(const std::string& text);
