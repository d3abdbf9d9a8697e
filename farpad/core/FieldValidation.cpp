// Integer fields and the prompts shown when one does not hold what its page needs.
#include "farpad/core/FieldValidation.h"

namespace farpad {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<int32_t> parseIntegerField(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const size_t digitsStart = i;
  int64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    // The cap lets 2147483648 through so "-2147483648" can become INT32_MIN; a longer run of
    // digits stops here, before the 64-bit value could overflow.
    if (value > int64_t{1} << 31) return std::nullopt;
  }
  // Empty text, blanks alone or a bare sign leave no digits and give nothing.
  if (i == digitsStart) return std::nullopt;
  while (i < text.size() && IsBlank(text[i])) ++i;
  // Anything but blanks after the digits, as in "12a", rejects the whole text.
  if (i != text.size()) return std::nullopt;
  if (negative) value = -value;
  // Catches the one value the cap admits that does not fit: "+2147483648".
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string integerRangePrompt(int32_t minimum, int32_t maximum) {
  return "Please enter an integer between " + std::to_string(minimum) + " and " +
         std::to_string(maximum) + ".";
}

std::string textLengthPrompt(size_t maximum) {
  return "Please enter no more than " + std::to_string(maximum) + " characters.";
}

IntegerFieldResult checkIntegerField(std::string_view text, int32_t minimum, int32_t maximum) {
  IntegerFieldResult result;
  const std::optional<int32_t> value = parseIntegerField(text);
  // Unparsable text gets the plain prompt; a parsed value out of range gets the range prompt, and
  // value stays empty whenever a prompt is set.
  if (!value) {
    result.prompt = kIntegerPrompt;
  } else if (*value < minimum || *value > maximum) {
    result.prompt = integerRangePrompt(minimum, maximum);
  } else {
    result.value = value;
  }
  return result;
}

}  // namespace farpad
