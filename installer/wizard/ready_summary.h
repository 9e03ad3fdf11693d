// The ready page's summary of what the installation is about to do.
#pragma once

#include <cstddef>

#include "engine/install_settings.h"

namespace installer {

// The string-table pieces of the summary, in code page 936.
struct ReadySummaryTexts {
  const char* install_dir_heading;   // "安装目录：..."
  const char* menu_folder_heading;   // "“程序”菜单文件夹：..."
  const char* tasks_heading;         // "附加任务：..."
  const char* start_menu_icon;
  const char* desktop_icon;
  const char* quick_launch_icon;
};

// Room for the longest summary: every heading and line, a full path and a menu folder.
constexpr size_t kReadySummaryBytes = 1024;

// The install folder; the program-menu folder when the package makes one; and, when any
// icon group is chosen, the chosen groups. False (empty text) when it does not fit.
bool compose_ready_summary(char* out, size_t size, const ReadySummaryTexts& texts,
                           const InstallSettings& settings);

}  // namespace installer
