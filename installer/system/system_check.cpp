/*
 * Decides whether the setup program may continue on this Windows and sets all_users from the
 * platform family. Refusals go through Report, which reads is_silent to choose between a message
 * box and a status record to the driving window.
 */
#include "system/system_check.h"

#include "engine/install_settings.h"
#include "system/status_messages.h"

namespace installer {
namespace {

// In silent mode nothing is shown: the driving program gets the status instead.
void Report(HWND splash, StatusCode code) {
  const InstallSettings& settings = install_settings();
  if (settings.is_silent) {
    // progress_window is stored as an integer and turned back into the window handle here.
    post_status(reinterpret_cast<HWND>(settings.progress_window), code);
  } else {
    show_message(splash, code);
  }
}

}  // namespace

int query_os() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  // A failing GetVersionExA counts as undetermined, which check_environment reports as
  // kStatusStartupFailed.
  if (!GetVersionExA(&info)) return kOsUndetermined;
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return kOsWin32s;
    case VER_PLATFORM_WIN32_WINDOWS: return kOsWindows9x;
    case VER_PLATFORM_WIN32_NT: return kOsWindowsNt;
    default: return kOsUndetermined;
  }
}

bool check_environment(HWND splash) {
  InstallSettings& settings = install_settings();
  const HWND progress = reinterpret_cast<HWND>(settings.progress_window);
  // Progress statuses are sent only in silent mode. An interactive run shows nothing when the
  // check passes.
  if (settings.is_silent) post_status(progress, kStatusCheckingSystem);
  switch (query_os()) {
    case kOsWin32s:
      Report(splash, kStatusUnsupportedSystem);
      return false;
    case kOsWindows9x:
      settings.all_users = false;
      break;
    case kOsWindowsNt:
      settings.all_users = true;
      break;
    default:
      Report(splash, kStatusStartupFailed);
      return false;
  }
  // No browser version is required, so the browser step only reports progress.
  if (settings.is_silent) post_status(progress, kStatusCheckingBrowser);
  return true;
}

}  // namespace installer
