/*
 * Reads the product's earlier install from HKEY_LOCAL_MACHINE and, before the wizard starts,
 * settles the install folder, the registry cleanup and which wizard pages are shown.
 * check_previous_install reads the record, then passes it, or null when none was read, to the
 * install or uninstall check. That check acts on decide_install or decide_uninstall and asks the
 * user through message boxes owned by the splash window. The check writes its results into the
 * shared install_settings and returns false when the run must stop.
 */
#include "system/previous_install.h"

#include <shlobj.h>

#include <cstring>

#include "engine/install_settings.h"
#include "engine/stub_config.h"
#include "system/bounded_text.h"
#include "system/registry_text.h"
#include "system/separator_scan.h"
#include "system/shell_folders.h"
#include "system/status_messages.h"
#include "system/wizard_pages.h"

namespace installer {
namespace {

constexpr char kProductKeyRoot[] = "Software\\Zelnor\\";

// Finds the last separator with next_separator rather than by the final byte; true only when that
// separator is the final character, false when there is none.
bool EndsWithSeparator(const char* path, size_t length) {
  size_t last = length;
  for (size_t i = next_separator(path, 0, length); i < length;
       i = next_separator(path, i + 1, length)) {
    last = i;
  }
  return last + 1 == length;
}

void EnableInstallPages(const InstallSettings& settings) {
  bool* enabled = wizard_pages().enabled;
  enabled[kLicensePage] = true;
  // An upgrade never shows the folder page, and the uninstall options page is always hidden for an
  // install.
  enabled[kFolderPage] = !settings.is_upgrade;
  enabled[kMenuFolderPage] = settings.want_menu_folder;
  enabled[kTasksPage] = stub_config.show_server_page != 0;
  enabled[kUninstallOptionsPage] = false;
}

// Turns off every install page; any page not listed keeps its current setting.
void KeepUninstallPages() {
  bool* enabled = wizard_pages().enabled;
  for (int kind : {kWelcomePage, kLicensePage, kFolderPage, kMenuFolderPage, kTasksPage,
                   kReadyPage}) {
    enabled[kind] = false;
  }
}

bool CheckBeforeInstall(HWND splash, const PreviousInstall* earlier) {
  InstallSettings& settings = install_settings();
  switch (decide_install(earlier, settings.product_guid, settings.version)) {
    case InstallDecision::kUseDefaultFolder:
      default_install_dir(settings.install_dir);
      break;
    case InstallDecision::kUseEarlierFolder:
      // A recorded path too long for install_dir leaves it empty, as JoinText refuses rather than
      // cuts.
      JoinText(settings.install_dir, earlier->install_path);
      break;
    case InstallDecision::kAskOlderInstalled:
      // Declining either version prompt stops the run; only the older-version case marks the run
      // as an upgrade.
      if (show_message(splash, kStatusOlderVersionInstalled) != IDOK) return false;
      settings.is_upgrade = true;
      JoinText(settings.install_dir, earlier->install_path);
      break;
    case InstallDecision::kAskNewerInstalled:
      if (show_message(splash, kStatusNewerVersionInstalled) != IDOK) return false;
      JoinText(settings.install_dir, earlier->install_path);
      break;
  }
  EnableInstallPages(settings);
  return true;
}

bool CheckBeforeUninstall(HWND splash, const PreviousInstall* earlier) {
  InstallSettings& settings = install_settings();
  // Paths compare without regard to case, as the file system does.
  const bool same_folder = earlier && CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE,
                                                     earlier->install_path, -1,
                                                     settings.install_dir, -1) == CSTR_EQUAL;
  // same_folder is false when no install was found or the registry names a folder other than this
  // run's install_dir.
  switch (decide_uninstall(earlier, settings.product_guid, settings.version, same_folder)) {
    case UninstallDecision::kCleanRegistry:
      break;
    case UninstallDecision::kKeepRegistry:
      settings.clean_registry = false;
      break;
    case UninstallDecision::kRefuse:
      // The message result is not looked at: a refused uninstall always stops.
      show_message(splash, kStatusStartupFailed);
      return false;
  }
  KeepUninstallPages();
  return true;
}

}  // namespace

bool read_previous_install(PreviousInstall& earlier) {
  char key[MAX_PATH];
  if (!JoinText(key, kProductKeyRoot, install_settings().product_name)) return false;
  // Reading into a local copy leaves `earlier` untouched unless all three values are read.
  PreviousInstall read;
  if (!read_registry_text(HKEY_LOCAL_MACHINE, key, "InstallPath", read.install_path,
                          sizeof read.install_path) ||
      !read_registry_text(HKEY_LOCAL_MACHINE, key, "Version", read.version,
                          sizeof read.version) ||
      !read_registry_text(HKEY_LOCAL_MACHINE, key, "GUID", read.guid, sizeof read.guid)) {
    return false;
  }
  earlier = read;
  return true;
}

bool check_previous_install(HWND splash) {
  PreviousInstall earlier;
  const bool found = read_previous_install(earlier);
  // Null tells either check that no earlier install was recorded.
  const PreviousInstall* found_install = found ? &earlier : nullptr;
  return install_settings().is_uninstall ? CheckBeforeUninstall(splash, found_install)
                                         : CheckBeforeInstall(splash, found_install);
}

void default_install_dir(char (&out)[MAX_PATH]) {
  const InstallSettings& settings = install_settings();
  char program_files[MAX_PATH];
  // A per-user run reads ProgramFilesDir from the registry instead of asking the shell for the
  // Program Files folder.
  const bool found =
      settings.all_users
          ? special_folder_path(program_files, CSIDL_PROGRAM_FILES)
          : read_registry_text(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                               "ProgramFilesDir", program_files, sizeof program_files);
  // A root that already ends in '\' must not give a doubled backslash, which the
  // folder page refuses.
  size_t length = found ? std::strlen(program_files) : 0;
  while (length > 0 && EndsWithSeparator(program_files, length)) program_files[--length] = '\0';
  // "C:" is also the answer when the folder found leaves no room for ours.
  if (length == 0 || !JoinText(out, program_files, "\\") ||
      !JoinText(out, out, settings.default_folder)) {
    // If even this does not fit, JoinText leaves `out` empty.
    JoinText(out, "C:\\", settings.default_folder);
  }
}

}  // namespace installer
