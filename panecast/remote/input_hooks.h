// The four system-wide input hooks that keep the local user's keyboard and mouse out of
// the way while an attendee controls the presenter's machine. Their handles live in the
// library's shared words, the only state the hook procedures see in other processes.
#pragma once

#include <cstdint>

namespace panecast {

// The status byte the hooks pass to SetRemoteControlStatus when the local user ends
// control.
constexpr uint8_t kLocalEndOfControl = 0xFF;

// Installs all four hooks with the library's module unless one is installed already.
// A hook the system refuses leaves its handle 0; the others still work.
void InstallInputHooks();

// Removes all four hooks if any is installed.
void RemoveInputHooks();

}  // namespace panecast
