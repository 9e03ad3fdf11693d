/*
 * Parses command-line words: strict decimal numbers, dotted IPv4 addresses, and option values
 * handed out by ArgumentWalker, which reports problems through Fail.
 */
#include "argument_walker.h"

#include <cstdlib>

namespace panecast_client {

bool ParseNumber(const std::string& text, uint32_t min, uint32_t max, uint32_t* out) {
  // Allowing digits only, at most ten, keeps strtoull within range and excludes the signs and
  // spaces it would accept.
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value < min || value > max) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

bool ParseIpv4Address(const std::string& text, uint32_t* out) {
  uint32_t address = 0;
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t dot = text.find('.', start);
    // Each of the first three parts must be followed by a dot and the fourth must not: "1.2.3" and
    // "1.2.3.4.5" both fail.
    if ((i < 3) != (dot != std::string::npos)) return false;
    const size_t end = dot == std::string::npos ? text.size() : dot;
    uint32_t part = 0;
    if (end - start > 3 || !ParseNumber(text.substr(start, end - start), 0, 255, &part))
      return false;
    address = address << 8 | part;
    start = end + 1;
  }
  *out = address;
  return true;
}

bool ArgumentWalker::Value(const std::string& option, std::string* value) {
  // A word starting with "--" counts as the next option, so "--port --verbose" reports a missing
  // value.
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
