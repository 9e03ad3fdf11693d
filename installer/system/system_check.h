// The start-up check of the running Windows: which family it belongs to, and with it
// whether the all-users shell folders are used.
#pragma once

#include <windows.h>

namespace installer {

enum OsFamily {
  kOsUndetermined = -1,
  kOsWin32s = 0,
  kOsWindows9x = 1,
  kOsWindowsNt = 2,
};

// The platform family GetVersionExA reports.
int query_os();

// Classifies the system and sets all_users (NT family) or clears it (9x family). On
// Win32s or an undeterminable system reports why, as a message box owned by `splash`
// or, in silent mode, as a status to the driving window, and returns false: the setup
// program must stop.
bool check_environment(HWND splash);

}  // namespace installer
