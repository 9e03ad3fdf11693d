/*
 * Turns each installation event into a status message posted to the window of the program that
 * drives the silent run, and answers the worker's questions without asking anyone.
 * silent_install_worker builds this feedback from progress_window, locates the running setup
 * program and hands both to run_install.
 */
#include "engine/silent_install.h"

#include "engine/install_settings.h"
#include "engine/install_worker.h"
#include "system/status_messages.h"

namespace installer {

// No one can be asked to close the program, so a silent run reports the failure and never retries.
bool SilentInstallFeedback::retry_open_program(const char*) {
  post_status(receiver_, kStatusInstallFailed);
  return false;
}

void SilentInstallFeedback::install_failed() { post_status(receiver_, kStatusInstallFailed); }

// Folder, extraction and create failures all post kStatusCannotCreate with the path, so the
// receiver cannot tell them apart by status.
void SilentInstallFeedback::install_folder_failed(const char* folder) {
  post_status(receiver_, folder, kStatusCannotCreate);
}

void SilentInstallFeedback::output_folder(const char* folder) {
  post_status(receiver_, folder, kStatusOutputFolder);
}

void SilentInstallFeedback::file_in_use(const char* path) {
  post_status(receiver_, path, kStatusCannotWrite);
}

void SilentInstallFeedback::folder_failed(const char* folder) {
  post_status(receiver_, folder, kStatusCannotCreate);
}

void SilentInstallFeedback::folder_created(const char* folder) {
  post_status(receiver_, folder, kStatusFolderCreated);
}

void SilentInstallFeedback::file_copied(const char* path, const char*) {
  post_status(receiver_, path, kStatusFileCopied);
}

void SilentInstallFeedback::extraction_failed(const char* path) {
  post_status(receiver_, path, kStatusCannotCreate);
}

CreateChoice SilentInstallFeedback::cannot_create(const char* path, const char*) {
  post_status(receiver_, path, kStatusCannotCreate);
  // With no one to choose, every create failure is answered with kAbort.
  return CreateChoice::kAbort;
}

void SilentInstallFeedback::shortcut_done(const char* link_path, bool created) {
  post_status(receiver_, link_path, created ? kStatusShortcutCreated : kStatusCannotCreate);
}

void SilentInstallFeedback::uninstaller_done(const char* path, bool written) {
  if (written) {
    post_status(receiver_, path, kStatusUninstallerCreated);
  } else {
    // A failed uninstaller step is reported without a path.
    post_status(receiver_, kStatusUninstallerFailed);
  }
}

void SilentInstallFeedback::registry_done(bool all_written) {
  post_status(receiver_, all_written ? kStatusRegistryWritten : kStatusRegistryFailed);
}

void SilentInstallFeedback::components_done(bool all_registered) {
  post_status(receiver_,
              all_registered ? kStatusComponentsRegistered : kStatusRegistrationFailed);
}

void SilentInstallFeedback::finished(uint32_t) { post_status(receiver_, kStatusFinished); }

bool silent_install_worker() {
  SilentInstallFeedback feedback(reinterpret_cast<HWND>(install_settings().progress_window));
  char path[MAX_PATH];
  SetupProgramFile program;
  // This fails when the module path does not fit MAX_PATH; the driving window then gets
  // kStatusInstallFailed and run_install is never called.
  if (!running_setup_program(path, program)) {
    feedback.install_failed();
    return false;
  }
  return run_install(program, feedback);
}

}  // namespace installer
