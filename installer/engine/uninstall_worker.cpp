#include "engine/uninstall_worker.h"

#include <cstring>
#include <vector>

#include "engine/folder_entries.h"
#include "engine/install_settings.h"
#include "engine/package_format.h"
#include "engine/path_text.h"
#include "system/resolved_path.h"
#include "system/system_actions.h"

namespace installer {
namespace {

// Detail-line texts of the string table.
constexpr UINT kTextFinished = 93;             // "已完成"
constexpr UINT kTextFileDeleted = 136;         // "删除文件：%s"
constexpr UINT kTextFolderRemoved = 137;       // "移除目录：%s"
constexpr UINT kTextRegistryCleaned = 138;     // "清除注册表"
constexpr UINT kTextCannotDelete = 140;        // "无法删除：%s"
constexpr UINT kTextRegistryNotCleaned = 141;  // "清除注册表失败！"

// Steps that do not depend on the number of files and links: the uninstaller or the
// install folder, the registry and room for the rest.
constexpr uint32_t kFixedSteps = 12;
// Keeps each reported deletion visible and lets the wizard thread repaint.
constexpr DWORD kStepPauseMs = 10;

void step(ProgressReport& report) {
  report.advance(1);
  Sleep(kStepPauseMs);
}

// Read-only files go too; a file that stays keeps its attributes.
bool delete_file(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileA(path)) return true;
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(path, attributes);
  return false;
}

// Only .lnk files are deleted from the shell folders, whatever else a log might name.
bool is_link_file(const char* path) {
  const size_t length = std::strlen(path);
  return length > 4 && lstrcmpiA(path + length - 4, ".lnk") == 0;
}

// Deletes each listed shortcut that lies inside `folder`; each one deleted is a line and
// a step. A log may name any path: one outside the group's folder is not ours.
void delete_links(const std::vector<LinkEntry>& links, const char* folder,
                  ProgressReport& report) {
  for (const LinkEntry& link : links) {
    if (is_link_file(link.path) && lies_inside(link.path, folder) && DeleteFileA(link.path)) {
      add_detail_line(report, kTextFileDeleted, link.path);
      step(report);
    }
  }
}

void remove_listed_files(ProgressReport& report) {
  const InstallSettings& settings = install_settings();
  for (const FileEntry& file : settings.installed_files) {
    char path[kPathBytes];
    // A name that would lead out of the install folder is not ours to delete.
    if (join_path(path, settings.install_dir, file.name) &&
        lies_inside(path, settings.install_dir) && delete_file(path)) {
      add_detail_line(report, kTextFileDeleted, path);
      step(report);
    }
  }
  char uninstaller[kPathBytes];
  const bool composed = join_path(uninstaller, settings.install_dir, kUninstallerName);
  const bool deleted = composed && delete_file(uninstaller);
  add_detail_line(report, deleted ? kTextFileDeleted : kTextCannotDelete,
                  composed ? uninstaller : kUninstallerName);
  step(report);
  remove_empty_folders(settings.install_dir);
}

}  // namespace

bool remove_tree(const char* folder, bool report_failures, ProgressReport& report) {
  bool emptied = true;
  for_each_entry(folder, [&](const WIN32_FIND_DATAA& found) {
    char path[kPathBytes];
    const bool composed = join_path(path, folder, found.cFileName);
    if (composed) {
      if (is_folder(found) && !is_folder_link(found)) {
        if (remove_tree(path, report_failures, report)) {
          add_detail_line(report, kTextFolderRemoved, path);
          step(report);
          return;
        }
      } else if (is_folder(found) ? RemoveDirectoryA(path) != 0 : delete_file(path)) {
        add_detail_line(report, kTextFileDeleted, path);
        step(report);
        return;
      }
    }
    // Left in place: a path past the limit is named by the entry alone.
    if (report_failures) {
      add_detail_line(report, kTextCannotDelete, composed ? path : found.cFileName);
      Sleep(kStepPauseMs);
    }
    report.advance(1);
    emptied = false;
  });
  return emptied && RemoveDirectoryA(folder) != 0;
}

bool remove_empty_folders(const char* folder) {
  for_each_entry(folder, [&](const WIN32_FIND_DATAA& found) {
    char path[kPathBytes];
    if (is_folder(found) && !is_folder_link(found) && join_path(path, folder, found.cFileName)) {
      remove_empty_folders(path);
    }
  });
  return RemoveDirectoryA(folder) != 0;
}

bool uninstall_worker(ProgressReport& report) {
  return remove_installation(shortcut_folders(install_settings().all_users), report);
}

bool remove_installation(const ShortcutFolders& folders, ProgressReport& report) {
  const InstallSettings& settings = install_settings();
  const uint32_t total =
      static_cast<uint32_t>(settings.menu_links.size() + settings.start_menu_links.size() +
                            settings.desktop_links.size() + settings.quick_launch_links.size()) +
      kFixedSteps +
      (settings.complete_removal ? settings.folder_file_count : settings.present_file_count);
  report.set_range(total);

  if (settings.complete_removal) {
    const bool removed = remove_tree(settings.install_dir, true, report);
    add_detail_line(report, removed ? kTextFolderRemoved : kTextCannotDelete,
                    settings.install_dir);
    step(report);
  } else {
    remove_listed_files(report);
  }

  // The program-menu folder must be one of its own below the Programs folder: a log
  // naming the Programs folder itself (an empty folder name) or any other place would
  // sweep the empty folders of other products.
  if (!settings.menu_links.empty() && lies_inside(settings.programs_dir, folders.programs)) {
    delete_links(settings.menu_links, settings.programs_dir, report);
    remove_empty_folders(settings.programs_dir);
  }
  delete_links(settings.start_menu_links, folders.start_menu, report);
  delete_links(settings.desktop_links, folders.desktop, report);
  delete_links(settings.quick_launch_links, folders.quick_launch, report);

  // Entries that another installation of the product owns are left alone.
  if (settings.clean_registry) {
    add_detail_line(report,
                    remove_registry_entries() ? kTextRegistryCleaned : kTextRegistryNotCleaned);
    step(report);
  }

  add_detail_line(report, kTextFinished);
  report.set_position(total);
  return true;
}

}  // namespace installer
