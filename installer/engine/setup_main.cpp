// The setup program's entry: picks its role from the command line and run_marker, runs
// the start-up checks in order and hands over to the wizard or the silent worker.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "engine/in_use_scan.h"
#include "engine/install_settings.h"
#include "engine/package_reader.h"
#include "engine/page_progress_report.h"
#include "engine/silent_install.h"
#include "engine/stub_config.h"
#include "engine/uninstall_worker.h"
#include "engine/uninstaller_file.h"
#include "engine/uninstaller_launcher.h"
#include "engine/wizard_install.h"
#include "system/bounded_text.h"
#include "system/install_path_rules.h"
#include "system/previous_install.h"
#include "system/status_messages.h"
#include "system/system_check.h"
#include "wizard/splash_window.h"
#include "wizard/wizard_frame.h"

namespace installer {
namespace {

constexpr int kExitNoPackage = -1;
// How long the uninstaller's copy waits for the launcher that started it to end.
constexpr unsigned kLauncherExitWaitMs = 5000;

// Ends a start that stops before the wizard: the splash goes with it.
int stop_at_start(HWND splash) {
  DestroyWindow(splash);
  return 0;
}

int run_setup_wizard() {
  const HWND splash = create_splash_window(nullptr);
  if (!splash) {
    show_message(nullptr, kStatusStartupFailed);
    return 0;
  }
  if (!check_environment(splash)) return stop_at_start(splash);
  if (!read_package()) {
    show_message(splash, kStatusStartupFailed);
    return stop_at_start(splash);
  }
  if (!check_previous_install(splash)) return stop_at_start(splash);
  run_wizard(splash, page_worker<install_worker>());
  return 0;
}

int run_silent(int argc, char** argv) {
  InstallSettings& settings = install_settings();
  settings.is_silent = true;
  settings.progress_window =
      argc > 3 ? static_cast<uintptr_t>(std::strtol(argv[3], nullptr, 10)) : 0;
  if (settings.progress_window == 0) return 0;
  HWND receiver = reinterpret_cast<HWND>(settings.progress_window);
  if (!check_environment(nullptr)) return 0;
  post_status(receiver, kStatusCheckingConfiguration);
  if (!read_package()) {
    post_status(receiver, kStatusStartupFailed);
    return 0;
  }
  if (argc == 6) {
    // The driving program gets a status it can show; the path-length warning has none.
    // A folder that is a volume root, or not absolute, is refused the same way: a later
    // complete removal would empty the volume.
    if (!names_folder_below_volume_root(argv[5]) || !JoinText(settings.install_dir, argv[5])) {
      post_status(receiver, argv[5], kStatusCannotCreate);
      return 0;
    }
  } else {
    default_install_dir(settings.install_dir);
  }
  silent_install_worker();
  return 0;
}

int run_uninstall(const char* install_folder) {
  InstallSettings& settings = install_settings();
  settings.is_uninstall = true;
  if (!names_folder_below_volume_root(install_folder) ||
      !JoinText(settings.install_dir, install_folder)) {
    show_message(nullptr, kStatusStartupFailed);
    return 0;
  }
  const HWND splash = create_splash_window(nullptr);
  if (!splash) {
    show_message(nullptr, kStatusStartupFailed);
    return 0;
  }
  if (!check_environment(splash)) return stop_at_start(splash);
  if (!read_uninstall_log()) {
    show_message(splash, kStatusStartupFailed);
    return stop_at_start(splash);
  }
  if (!check_previous_install(splash)) return stop_at_start(splash);
  // Before the user is asked anything: a file held open stops the removal untouched.
  wait_for_launcher_exit(settings.install_dir, kLauncherExitWaitMs);
  const int files = scan_folder_in_use(settings.install_dir);
  if (files == kFolderInUse) {
    show_message(splash, kStatusFilesInUse);
    return stop_at_start(splash);
  }
  settings.folder_file_count = static_cast<uint32_t>(files);
  settings.present_file_count = count_present_files();
  run_wizard(splash, page_worker<uninstall_worker>());
  return 0;
}

}  // namespace
}  // namespace installer

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace installer;
  if (stub_config.package_offset == 0) return kExitNoPackage;
  if (stub_config.show_server_page) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&controls);
  }
  const int argc = __argc;
  char** const argv = __argv;
  if (argc < 2) {
    if (stub_config.run_marker == kUninstallMarker) {
      if (!start_uninstaller_copy()) show_message(nullptr, kStatusStartupFailed);
      return 0;
    }
    return run_setup_wizard();
  }
  if (lstrcmpiA(argv[1], "-d") == 0) return run_silent(argc, argv);
  return run_uninstall(argv[1]);
}
