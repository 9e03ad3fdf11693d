// The splash window that covers the start-up checks before the wizard opens.
#pragma once

#include <windows.h>

namespace installer {

// Shows the splash picture, centred over `owner` when it is visible and not minimized,
// otherwise on the desktop's work area. The wizard destroys it once it has opened; the
// caller destroys it when the wizard is never reached. Null when it cannot be created.
HWND create_splash_window(HWND owner);

}  // namespace installer
