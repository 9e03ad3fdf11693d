// The wizard's form of the install worker: detail lines and progress steps on the
// progress page, message boxes owned by the wizard frame for what the user must decide.
#pragma once

#include <windows.h>

#include "engine/install_feedback.h"
#include "engine/progress_report.h"

namespace installer {

class WizardInstallFeedback : public InstallFeedback {
 public:
  explicit WizardInstallFeedback(ProgressReport& report) : report_(report) {}

  bool retry_open_program(const char* path) override;
  void install_failed() override;
  void set_range(uint32_t upper) override { report_.set_range(upper); }
  void install_folder_failed(const char* folder) override;
  void output_folder(const char* folder) override;
  void file_in_use(const char* path) override;
  void folder_failed(const char* folder) override;
  void folder_created(const char* folder) override;
  void file_copied(const char* path, const char* name) override;
  void extraction_failed(const char* path) override;
  CreateChoice cannot_create(const char* path, const char* name) override;
  void file_done() override { report_.advance(1); }
  void shortcut_done(const char* link_path, bool created) override;
  void uninstaller_done(const char* path, bool written) override;
  void registry_done(bool all_written) override;
  void components_done(bool all_registered) override;
  void finished(uint32_t file_count) override;

 private:
  ProgressReport& report_;
};

// Installs from the running program, reporting through the progress page's `report`.
bool install_worker(ProgressReport& report);

}  // namespace installer
