// The installation proper: streams the package's files into install_dir, has the
// shortcuts made, writes "Uninstall.exe" with its log, then writes the registry entries
// and registers the components. Nothing written before a failure is removed again.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/install_feedback.h"

namespace installer {

// The setup program file the worker reads its files and its uninstaller image from.
struct SetupProgramFile {
  const char* path;
  uint32_t package_offset;  // size of the program image, where the package begins
  uint32_t run_marker;      // the image's marker word, flipped in the uninstaller
};

// Runs every step over install_settings() (file_table_offset, install_dir and the
// shortcut choices), telling `feedback` what happens. False when the installation
// stopped before the uninstaller step; from there on it always ends with true.
bool run_install(const SetupProgramFile& program, InstallFeedback& feedback);

// The running program as a SetupProgramFile; false when its path does not fit.
bool running_setup_program(char (&path)[MAX_PATH], SetupProgramFile& program);

}  // namespace installer
