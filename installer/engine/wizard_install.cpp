/*
 * Turns install-worker events into detail lines, message boxes and progress-bar movement on the
 * wizard's progress page. install_worker finds the running setup program and passes a
 * WizardInstallFeedback to run_install, which calls these methods as the install proceeds. Each
 * method writes through report_, and the error events also show a box owned by the report's
 * window. Fixed stages move the bar by set amounts, and finished places it at file_count +
 * kRangeAboveFiles.
 */
#include "engine/wizard_install.h"

#include "engine/install_worker.h"
#include "system/status_messages.h"

namespace installer {
namespace {

// Detail-line texts of the string table.
constexpr UINT kTextFinished = 93;         // "已完成"
constexpr UINT kTextOutputFolder = 116;    // "输出目录：%s"
constexpr UINT kTextFolderCreated = 117;   // "创建目录：%s"
constexpr UINT kTextFileCopied = 118;      // "复制文件：%s"
constexpr UINT kTextShortcutMade = 119;    // "创建快捷方式：%s"
constexpr UINT kTextUninstallerMade = 120; // "创建卸载程序：%s"
constexpr UINT kTextRegistryWritten = 121; // "写入注册表"
constexpr UINT kTextSkipped = 122;         // "已跳过：%s"
constexpr UINT kTextRegistered = 124;      // "注册控件"
constexpr UINT kTextInstallFailed = 125;   // "安装时出错！"
constexpr UINT kTextCannotCreate = 126;    // "无法创建：%s"
constexpr UINT kTextCannotWrite = 127;     // "无法写入：%s"
constexpr UINT kTextUninstallerFailed = 128;
constexpr UINT kTextRegistryFailed = 129;
constexpr UINT kTextFolderFailed = 130;    // the long folder-creation text
constexpr UINT kTextRegistrationFailed = 134;

// Progress units. The output folder sits at 10, and each shortcut or stage adds 10. finished jumps
// to file_count + 100, so 8 files always end at 108, whatever was reported on the way.
constexpr uint32_t kOutputFolderPosition = 10;
constexpr uint32_t kShortcutStep = 10;
constexpr uint32_t kStageStep = 10;
constexpr uint32_t kRangeAboveFiles = 100;

}  // namespace

bool WizardInstallFeedback::retry_open_program(const char* path) {
  // Only a Retry answer retries; any other answer, or a box that could not be shown, gives up on
  // the program.
  return show_message(report_.owner(), path, kStatusComponentNotFound) == IDRETRY;
}

// No message box: the page's aborted texts already say that the run stopped; the line
// tells why.
void WizardInstallFeedback::install_failed() { add_detail_line(report_, kTextInstallFailed); }

void WizardInstallFeedback::install_folder_failed(const char* folder) {
  // The box stops the run until the user answers; the line keeps a record of the folder in the
  // details.
  show_message(report_.owner(), folder, kStatusFolderCreationFailed);
  add_detail_line(report_, kTextCannotCreate, folder);
}

void WizardInstallFeedback::output_folder(const char* folder) {
  add_detail_line(report_, kTextOutputFolder, folder);
  report_.set_position(kOutputFolderPosition);
}

void WizardInstallFeedback::file_in_use(const char* path) {
  show_message(report_.owner(), path, kStatusCannotOpenDestination);
  add_detail_line(report_, kTextCannotWrite, path);
}

void WizardInstallFeedback::folder_failed(const char* folder) {
  show_message(report_.owner(), folder, kStatusFolderCreationFailed);
  add_detail_line(report_, kTextFolderFailed, folder);
}

void WizardInstallFeedback::folder_created(const char* folder) {
  add_detail_line(report_, kTextFolderCreated, folder);
}

// Only the short name goes into the line; the full path argument is not used here.
void WizardInstallFeedback::file_copied(const char*, const char* name) {
  add_detail_line(report_, kTextFileCopied, name);
}

void WizardInstallFeedback::extraction_failed(const char* path) {
  show_message(report_.owner(), path, kStatusExtractionFailed);
  add_detail_line(report_, kTextCannotCreate, path);
}

CreateChoice WizardInstallFeedback::cannot_create(const char* path, const char* name) {
  // Retry adds no line because the same file is tried again; Ignore names the skipped file, Abort
  // the full path.
  switch (show_message(report_.owner(), path, kStatusCannotCreateFile)) {
    case IDRETRY:
      return CreateChoice::kRetry;
    case IDIGNORE:
      add_detail_line(report_, kTextSkipped, name);
      return CreateChoice::kIgnore;
    default:  // Abort, or a box that could not be shown
      add_detail_line(report_, kTextCannotWrite, path);
      return CreateChoice::kAbort;
  }
}

void WizardInstallFeedback::shortcut_done(const char* link_path, bool created) {
  add_detail_line(report_, created ? kTextShortcutMade : kTextCannotCreate, link_path);
  // The bar advances whether or not the shortcut was made, so its movement does not depend on
  // success.
  report_.advance(kShortcutStep);
}

void WizardInstallFeedback::uninstaller_done(const char* path, bool written) {
  if (written) {
    add_detail_line(report_, kTextUninstallerMade, path);
  } else {
    // This text takes no path, so none is passed.
    add_detail_line(report_, kTextUninstallerFailed);
  }
  report_.advance(kStageStep);
}

void WizardInstallFeedback::registry_done(bool all_written) {
  add_detail_line(report_, all_written ? kTextRegistryWritten : kTextRegistryFailed);
  report_.advance(kStageStep);
}

void WizardInstallFeedback::components_done(bool all_registered) {
  add_detail_line(report_, all_registered ? kTextRegistered : kTextRegistrationFailed);
  report_.advance(kStageStep);
}

void WizardInstallFeedback::finished(uint32_t file_count) {
  add_detail_line(report_, kTextFinished);
  // Sets the bar to the final position instead of advancing it, which makes up for any steps not
  // reported.
  report_.set_position(file_count + kRangeAboveFiles);
}

bool install_worker(ProgressReport& report) {
  WizardInstallFeedback feedback(report);
  char path[MAX_PATH];
  SetupProgramFile program;
  // When the running program cannot be found, only the failure line is written and run_install is
  // never called.
  if (!running_setup_program(path, program)) {
    feedback.install_failed();
    return false;
  }
  return run_install(program, feedback);
}

}  // namespace installer
