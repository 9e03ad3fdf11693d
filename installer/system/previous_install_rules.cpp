/*
 * Maps an earlier installation record to what setup does next. A null record or a different GUID
 * means nothing of ours is installed; otherwise the sign of compare_versions chooses the case.
 * Uninstalling also needs the same version and, to clean, the same folder.
 */
#include "system/previous_install_rules.h"

#include <cstring>

#include "system/version_compare.h"

namespace installer {

InstallDecision decide_install(const PreviousInstall* earlier, const char* package_guid,
                               const char* package_version) {
  // The GUID test comes before any version test, so another product's version is never compared.
  if (!earlier || std::strcmp(earlier->guid, package_guid) != 0) {
    return InstallDecision::kUseDefaultFolder;
  }
  const int order = compare_versions(earlier->version, package_version);
  if (order < 0) return InstallDecision::kAskOlderInstalled;
  if (order > 0) return InstallDecision::kAskNewerInstalled;
  return InstallDecision::kUseEarlierFolder;
}

UninstallDecision decide_uninstall(const PreviousInstall* earlier, const char* package_guid,
                                   const char* package_version, bool same_folder) {
  if (!earlier) return UninstallDecision::kCleanRegistry;
  if (std::strcmp(earlier->guid, package_guid) != 0) return UninstallDecision::kKeepRegistry;
  if (compare_versions(earlier->version, package_version) != 0) {
    return UninstallDecision::kKeepRegistry;
  }
  // Example: same GUID and version, InstallPath naming another folder, gives kRefuse.
  return same_folder ? UninstallDecision::kCleanRegistry : UninstallDecision::kRefuse;
}

}  // namespace installer
