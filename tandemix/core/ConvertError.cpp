// The "not a valid integer value" conversion error.
#include "tandemix/core/ConvertError.h"

void ThrowNotAnInteger(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}
