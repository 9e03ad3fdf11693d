// The product's shortcuts in the program menu, the Start menu, on the desktop and in
// Quick Launch, and the lists of links made, which the uninstall log keeps.
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "engine/install_settings.h"
#include "system/bounded_text.h"
#include "system/com_objects.h"
#include "system/folder_creation.h"
#include "system/install_dir_paths.h"
#include "system/resolved_path.h"
#include "system/shell_folders.h"
#include "system/system_actions.h"

namespace installer {
namespace {

struct LinkGroup {
  const std::vector<ShortcutEntry>& entries;
  std::vector<LinkEntry>& links;
  const char* folder;      // the group's shell folder, or the program-menu folder
  size_t create_from = 0;  // when non-zero: create missing folders from this position
};

// Room for any folder, joint and name, so an over-long link can still be reported whole.
using LinkText = char[2 * MAX_PATH];

bool make_link(const LinkGroup& group, const ShortcutEntry& entry, const LinkText& link) {
  char target[MAX_PATH];
  if (std::strlen(link) >= MAX_PATH || !lies_inside(link, group.folder) ||
      !install_dir_path(target, entry.target)) {
    return false;
  }
  if (group.create_from != 0) {
    char last_folder[MAX_PATH];
    char file_name[MAX_PATH];
    if (create_folders(link, group.create_from, last_folder, file_name) == kFolderCreationFailed) {
      return false;
    }
  }
  return create_shell_link(target, link);
}

// A group whose folder may not be used (`usable` false) reports every link as not made.
void make_group(const LinkGroup& group, bool usable, const ShortcutReport& report) {
  group.links.clear();
  for (const ShortcutEntry& entry : group.entries) {
    LinkText link;
    const bool composed = JoinText(link, group.folder, "\\") &&
                          JoinText(link, link, entry.name) && JoinText(link, link, ".lnk");
    const bool created = usable && composed && make_link(group, entry, link);
    if (created) {
      LinkEntry made{};
      std::memcpy(made.path, link, std::strlen(link) + 1);
      group.links.push_back(made);
    }
    if (report.shortcut_done) {
      report.shortcut_done(report.context, composed ? link : entry.name, created);
    }
  }
}

}  // namespace

ShortcutFolders shortcut_folders(bool all_users) {
  const auto find = [](char(&out)[MAX_PATH], int csidl) {
    if (!special_folder_path(out, csidl)) out[0] = '\0';
  };
  ShortcutFolders folders;
  find(folders.programs, all_users ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS);
  find(folders.start_menu, all_users ? CSIDL_COMMON_STARTMENU : CSIDL_STARTMENU);
  find(folders.desktop, CSIDL_COMMON_DESKTOPDIRECTORY);
  find(folders.quick_launch, CSIDL_APPDATA);
  if (folders.quick_launch[0] != '\0' &&
      !JoinText(folders.quick_launch, folders.quick_launch,
                "\\Microsoft\\Internet Explorer\\Quick Launch")) {
    folders.quick_launch[0] = '\0';
  }
  return folders;
}

void create_shortcuts(const ShortcutReport& report) {
  ComApartment com;
  InstallSettings& s = install_settings();
  s.menu_links.clear();
  s.start_menu_links.clear();
  s.desktop_links.clear();
  s.quick_launch_links.clear();

  if (s.want_menu_folder) {
    LinkText menu_folder;
    JoinText(menu_folder, s.programs_dir, s.menu_folder);
    // The folder is removed again with what it holds, so it must be one of its own
    // below the Programs folder, never that folder itself or a place beside it.
    const bool usable = lies_inside(menu_folder, s.programs_dir);
    make_group({s.menu_shortcuts, s.menu_links, menu_folder, std::strlen(s.programs_dir)}, usable,
               report);
    // From here on programs_dir names the program-menu folder, as the uninstall log stores
    // it. A folder too long for it holds no links; programs_dir then stays as it is, and
    // the uninstaller, finding no program-menu links listed, leaves it alone.
    if (std::strlen(menu_folder) < sizeof s.programs_dir) JoinText(s.programs_dir, menu_folder);
  }

  const ShortcutFolders folders = shortcut_folders(s.all_users);
  // A shell folder the system does not have makes its group pass unreported.
  if (s.want_start_menu_icon && folders.start_menu[0] != '\0') {
    make_group({s.start_menu_icons, s.start_menu_links, folders.start_menu}, true, report);
  }
  if (s.want_desktop_icon && folders.desktop[0] != '\0') {
    make_group({s.desktop_icons, s.desktop_links, folders.desktop}, true, report);
  }
  if (s.want_quick_launch_icon && folders.quick_launch[0] != '\0') {
    make_group({s.quick_launch_icons, s.quick_launch_links, folders.quick_launch}, true, report);
  }
}

}  // namespace installer
