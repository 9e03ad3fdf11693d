/*
 * Makes, checks and compares the tokens that admit browsers and further relays. A made token is
 * hex of four 32-bit draws, and a given one is checked for length and URL-safe characters. An
 * offered one is compared in time set by the expected token's length alone.
 */
#include "session_token.h"

#include <cstdint>
#include <random>

#include "frame_codec.h"

namespace panecast_relay {

std::string MakeSessionToken() {
  // On Linux std::random_device reads the kernel's random source.
  std::random_device source;
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (int word = 0; word < 4; ++word) {
    const uint32_t bits = source();
    // Most significant nibble first, so a draw of 0x0000abcd yields "0000abcd".
    for (int shift = 28; shift >= 0; shift -= 4) token += kHex[(bits >> shift) & 15];
  }
  return token;
}

bool UsableToken(const std::string& token) {
  if (token.size() < panecast_client::kMinSessionTokenLength ||
      token.size() > panecast_client::kMaxSessionTokenLength)
    return false;
  for (char c : token) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (!allowed) return false;
  }
  return true;
}

bool TokenMatches(const std::string& expected, const std::string& offered) {
  // A length mismatch starts the difference nonzero, yet the loop still runs over all of
  // `expected`, reading 0 past the end of a shorter offer.
  unsigned difference = expected.size() != offered.size();
  for (size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>(expected[i]) ^
                  static_cast<unsigned char>(i < offered.size() ? offered[i] : 0);
  return difference == 0;
}

}  // namespace panecast_relay
