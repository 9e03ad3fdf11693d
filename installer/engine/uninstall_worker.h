// Removing an installed product: the files the log lists (partial removal) or the whole
// install folder (complete removal), then the shortcuts, the program-menu folder and,
// when they are ours, the registry entries. Never stops early and restores nothing.
#pragma once

#include <windows.h>

#include "engine/progress_report.h"
#include "system/system_actions.h"

namespace installer {

// Runs the removal over install_settings() with this user's shell folders, reporting to
// `report`. Always true.
bool uninstall_worker(ProgressReport& report);

// The removal with the shortcut groups' folders given. Every path the log names is
// checked before anything is deleted: a file only when its name stays inside install_dir,
// a shortcut only inside its group's folder (program-menu shortcuts inside programs_dir),
// and the program-menu folder only when it lies below `folders.programs`. A path that
// fails is passed over like one that cannot be deleted. Always true.
bool remove_installation(const ShortcutFolders& folders, ProgressReport& report);

// Deletes everything below `folder` (read-only files too) and then the folder. Every
// entry deleted is a detail line and a step; with `report_failures` every entry left is
// a "无法删除" line. Names starting with "." are left alone, links to other folders are
// removed as links and never followed. True when the folder itself was removed.
bool remove_tree(const char* folder, bool report_failures, ProgressReport& report);

// Removes `folder` and the folders below it that are empty once their own sub-folders
// are gone; never deletes a file. True when `folder` itself was removed.
bool remove_empty_folders(const char* folder);

}  // namespace installer
