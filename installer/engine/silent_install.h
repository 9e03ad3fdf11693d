// The "-d" form of the install worker: every event becomes a status message to the
// driving program's window; nothing is shown and nothing is asked.
#pragma once

#include <windows.h>

#include "engine/install_feedback.h"

namespace installer {

class SilentInstallFeedback : public InstallFeedback {
 public:
  explicit SilentInstallFeedback(HWND receiver) : receiver_(receiver) {}

  bool retry_open_program(const char* path) override;
  void install_failed() override;
  void set_range(uint32_t) override {}
  void install_folder_failed(const char* folder) override;
  void output_folder(const char* folder) override;
  void file_in_use(const char* path) override;
  void folder_failed(const char* folder) override;
  void folder_created(const char* folder) override;
  void file_copied(const char* path, const char* name) override;
  void extraction_failed(const char* path) override;
  CreateChoice cannot_create(const char* path, const char* name) override;
  void file_done() override {}
  void shortcut_done(const char* link_path, bool created) override;
  void uninstaller_done(const char* path, bool written) override;
  void registry_done(bool all_written) override;
  void components_done(bool all_registered) override;
  void finished(uint32_t file_count) override;

 private:
  HWND receiver_;
};

// Installs from the running program into install_dir, reporting to progress_window.
bool silent_install_worker();

}  // namespace installer
