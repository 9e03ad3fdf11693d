// Removing an installed product: the files the log lists (partial removal) or the whole
// install folder (complete removal), then the shortcuts, the program-menu folder and,
// when they are ours, the registry entries. Never stops early and restores nothing.
#pragma once

#include <windows.h>

#include "engine/progress_report.h"

namespace installer {

// Runs the removal over install_settings(), reporting to `report`. Always true.
bool uninstall_worker(ProgressReport& report);

// Deletes everything below `folder` (read-only files too) and then the folder. Every
// entry deleted is a detail line and a step; with `report_failures` every entry left is
// a "无法删除" line. Names starting with "." are left alone, links to other folders are
// removed as links and never followed. True when the folder itself was removed.
bool remove_tree(const char* folder, bool report_failures, ProgressReport& report);

// Removes `folder` and the folders below it that are empty once their own sub-folders
// are gone; never deletes a file. True when `folder` itself was removed.
bool remove_empty_folders(const char* folder);

}  // namespace installer
