// StatusCode: the name of every message of the setup program, shown to the user
// (show_message) or sent to a program that drives a silent installation (post_status).
//
// The upper 16 bits name the phase: 1 OS check, 2 browser check, 3 configuration check,
// 4 start-up and wizard, 5 install, 6 uninstall. Low 16 bits below 0x100 are progress
// lines, questions and input errors; from 0x101 up they are failures.
#pragma once

#include <cstdint>

namespace installer {

using StatusCode = uint32_t;

enum : StatusCode {
  kStatusFinished = 0x000000,              // "已完成": the run has finished
  kStatusQuitQuestion = 0x000100,          // exit the setup program? (product, version)
  kStatusCheckingSystem = 0x010000,
  kStatusUnsupportedSystem = 0x010101,
  kStatusCheckingBrowser = 0x020000,
  kStatusCheckingConfiguration = 0x030000,
  kStatusOlderVersionInstalled = 0x040001,
  kStatusNewerVersionInstalled = 0x040002,
  kStatusBadServerAddress = 0x040004,
  kStatusConfirmCompleteRemoval = 0x040005,  // %s: product and version
  kStatusComponentNotFound = 0x040101,       // %s: file name
  kStatusStartupFailed = 0x040102,
  kStatusInstallPathTooLong = 0x040104,
  kStatusMenuFolderTooLong = 0x040105,
  kStatusFilesInUse = 0x040106,
  kStatusOutputFolder = 0x050001,            // %s: install folder
  kStatusFolderCreated = 0x050002,           // %s: folder
  kStatusFileCopied = 0x050003,              // %s: file
  kStatusShortcutCreated = 0x050004,         // %s: link
  kStatusUninstallerCreated = 0x050005,      // %s: path
  kStatusRegistryWritten = 0x050006,
  kStatusComponentsRegistered = 0x050009,
  kStatusInstallFailed = 0x050101,
  kStatusCannotCreate = 0x050102,            // %s: path
  kStatusCannotWrite = 0x050103,             // %s: path
  kStatusUninstallerFailed = 0x050104,
  kStatusRegistryFailed = 0x050105,
  kStatusFolderCreationFailed = 0x050106,    // %s: folder
  kStatusCannotOpenDestination = 0x050107,   // %s: file
  kStatusCannotCreateFile = 0x050108,        // %s: file; Abort/Retry/Ignore
  kStatusExtractionFailed = 0x050109,        // %s: file
  kStatusRegistrationFailed = 0x05010A,
};

}  // namespace installer
