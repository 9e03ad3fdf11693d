// The token a browser must show to watch: made at random unless the operator gives one,
// and compared in time that does not depend on where a guess goes wrong.
#pragma once

#include <string>

namespace panecast_relay {

// 128 random bits as 32 lowercase hex digits.
std::string MakeSessionToken();

// A token given on the command line must travel in a URL unescaped: 16 to 256 of
// letters, digits, '-', '.', '_' and '~'.
bool UsableToken(const std::string& token);

bool TokenMatches(const std::string& expected, const std::string& offered);

}  // namespace panecast_relay
