// What the setup program does about an earlier installation of the same product found
// in the registry: the decisions only, without the questions and registry reads.
#pragma once

#include <cstddef>

namespace installer {

// Largest sizes accepted from the registry, terminator included. A stored value that
// is larger makes the whole earlier installation unreadable.
constexpr size_t kStoredInstallPathBytes = 260;
constexpr size_t kStoredVersionBytes = 20;
constexpr size_t kStoredGuidBytes = 40;

struct PreviousInstall {
  char install_path[kStoredInstallPathBytes];
  char version[kStoredVersionBytes];
  char guid[kStoredGuidBytes];
};

enum class InstallDecision {
  kUseDefaultFolder,   // nothing of ours installed (or another product under our name)
  kUseEarlierFolder,   // the same version is installed: reinstall over it
  kAskOlderInstalled,  // OK upgrades in the earlier folder
  kAskNewerInstalled,  // OK installs over it in the earlier folder
};

// `earlier` is null when no earlier installation could be read. GUIDs compare exactly.
InstallDecision decide_install(const PreviousInstall* earlier, const char* package_guid,
                               const char* package_version);

enum class UninstallDecision {
  kCleanRegistry,  // the registry entries are ours (or there are none): remove them
  kKeepRegistry,   // they belong to another product or version: leave them
  kRefuse,         // our product and version, installed in another folder: stop
};

// `same_folder`: the earlier InstallPath names the folder being uninstalled (the caller
// compares the paths without regard to case, in the system's code page).
UninstallDecision decide_uninstall(const PreviousInstall* earlier, const char* package_guid,
                                   const char* package_version, bool same_folder);

}  // namespace installer
