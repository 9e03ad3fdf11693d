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
#include "system/shell_folders.h"
#include "system/system_actions.h"

namespace installer {
namespace {

struct LinkGroup {
  const std::vector<ShortcutEntry>& entries;
  std::vector<LinkEntry>& links;
  const char* folder;
  const char* between;     // text between the folder and the link name
  size_t create_from = 0;  // when non-zero: create missing folders from this position
};

// Room for any folder, joint and name, so an over-long link can still be reported whole.
using LinkText = char[2 * MAX_PATH];

bool make_link(const LinkGroup& group, const ShortcutEntry& entry, const LinkText& link) {
  char target[MAX_PATH];
  if (std::strlen(link) >= MAX_PATH || !install_dir_path(target, entry.target)) return false;
  if (group.create_from != 0) {
    char last_folder[MAX_PATH];
    char file_name[MAX_PATH];
    if (create_folders(link, group.create_from, last_folder, file_name) == kFolderCreationFailed) {
      return false;
    }
  }
  return create_shell_link(target, link);
}

void make_group(const LinkGroup& group, const ShortcutReport& report) {
  group.links.clear();
  for (const ShortcutEntry& entry : group.entries) {
    LinkText link;
    const bool composed = JoinText(link, group.folder, group.between) &&
                          JoinText(link, link, entry.name) && JoinText(link, link, ".lnk");
    const bool created = composed && make_link(group, entry, link);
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
    make_group({s.menu_shortcuts, s.menu_links, menu_folder, "\\", std::strlen(s.programs_dir)},
               report);
    // From here on programs_dir names the program-menu folder, as the uninstall log stores
    // it. A folder too long for it holds no links; programs_dir then stays as it is, and
    // the uninstaller, finding no program-menu links listed, leaves it alone.
    if (std::strlen(menu_folder) < sizeof s.programs_dir) JoinText(s.programs_dir, menu_folder);
  }

  char folder[MAX_PATH];
  if (s.want_start_menu_icon &&
      special_folder_path(folder, s.all_users ? CSIDL_COMMON_STARTMENU : CSIDL_STARTMENU)) {
    make_group({s.start_menu_icons, s.start_menu_links, folder, "\\"}, report);
  }
  if (s.want_desktop_icon && special_folder_path(folder, CSIDL_COMMON_DESKTOPDIRECTORY)) {
    make_group({s.desktop_icons, s.desktop_links, folder, "\\"}, report);
  }
  if (s.want_quick_launch_icon && special_folder_path(folder, CSIDL_APPDATA)) {
    make_group({s.quick_launch_icons, s.quick_launch_links, folder,
                "\\Microsoft\\Internet Explorer\\Quick Launch\\"},
               report);
  }
}

}  // namespace installer
