// Library entry point: records the module handle and the platform family for every
// notification, and creates nothing else.
#include <windows.h>

#include "library_state.h"
#include "shared_section.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD /*reason*/, LPVOID /*reserved*/) {
  panecast::Library().module = instance;
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);  // 276 bytes
  static_assert(sizeof(OSVERSIONINFOW) == 276, "version structure size");
  bool win9x = GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
  panecast::SharedSet(panecast::kSharedWin9xFamily, win9x ? 1 : 0);
  return TRUE;
}
