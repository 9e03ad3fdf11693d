#include "argument_walker.h"

#include <cstdlib>

namespace panecast_client {

bool ParseNumber(const std::string& text, uint32_t min, uint32_t max, uint32_t* out) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value < min || value > max) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

bool ArgumentWalker::Value(const std::string& option, std::string* value) {
  if (!NextIsValue()) return Fail(option + " needs a value");
  *value = args_[next_++];
  return true;
}

bool ArgumentWalker::Number(const std::string& option, uint32_t min, uint32_t max,
                            uint32_t* out) {
  std::string text;
  if (!Value(option, &text)) return false;
  if (!ParseNumber(text, min, max, out))
    return Fail(option + " wants a number from " + std::to_string(min) + " to " +
                std::to_string(max) + ", not '" + text + "'");
  return true;
}

bool ArgumentWalker::Port(const std::string& option, uint16_t* port) {
  uint32_t value = 0;
  if (!Number(option, 1, 65535, &value)) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace panecast_client
