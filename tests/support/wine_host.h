// The Unix host under Wine, for tests that need what Wine cannot do itself (make a host
// link, read a file with a host tool). The host's calls fail, empty, on Windows.
#pragma once

#include <optional>
#include <string>

namespace panecast_test {

// Whether the test runs under Wine rather than on Windows.
bool UnderWine();

// The Unix path Wine keeps a Windows path's file under (empty when it has none).
std::string HostPath(const std::string& path);

// Runs `command` with the Unix shell outside Wine and returns its standard output.
// Wine starts a Unix program without a process handle and without the standard handles
// it is given, so the output goes through a file that appears, renamed, once the
// command has ended; nullopt when that does not happen within 20 seconds.
std::optional<std::string> RunHostCommand(const std::string& command);

}  // namespace panecast_test
