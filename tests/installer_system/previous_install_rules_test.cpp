/*
 * Checks the two choices made from an earlier installation record. decide_install picks a folder
 * or a question by comparing the record's GUID and version with the package's. decide_uninstall
 * picks whether the registry entry is removed. Every record comes from Earlier, so cases differ
 * only in version and GUID.
 */
#include "system/previous_install_rules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace installer {
namespace {

constexpr char kGuid[] = "{6F0D2A51-3C3E-4B8A-9F0A-2D7C1E5B9A10}";

PreviousInstall Earlier(const char* version, const char* guid = kGuid) {
  // Zero-initialising first leaves every byte after each copied string zero.
  PreviousInstall earlier = {};
  std::strcpy(earlier.install_path, "C:\\Program Files\\Zelnor\\Meeting");
  std::strcpy(earlier.version, version);
  std::strcpy(earlier.guid, guid);
  return earlier;
}

TEST(DecideInstall, FollowsGuidThenVersionOrder) {
  const PreviousInstall older = Earlier("3.0.2008.0513");
  const PreviousInstall newer = Earlier("3.0.2008.0601");
  const PreviousInstall same = Earlier("3.0.2008.0601");
  const PreviousInstall other = Earlier("3.0.2008.0601", "{00000000-0000-0000-0000-000000000000}");
  // The same GUID spelled in lower case counts as another product, so the default folder is used.
  const PreviousInstall lower_case_guid = Earlier("3.0.2008.0601", "{6f0d2a51-3c3e-4b8a-9f0a-2d7c1e5b9a10}");
  const PreviousInstall no_digits = Earlier("unknown");
  // Package versions carry a leading "v" that the records lack, and the comparison ignores it.
  // "3.0.2008.0601" against "v3.0.2008.0601" gives kUseEarlierFolder, and 0513 against 0601 is
  // ordered by the last field alone. A version with no digits counts as older even than "1.0".
  struct {
    const PreviousInstall* earlier;
    const char* package_version;
    InstallDecision expected;
  } cases[] = {
      {nullptr, "v3.0.2008.0601", InstallDecision::kUseDefaultFolder},
      {&other, "v3.0.2008.0601", InstallDecision::kUseDefaultFolder},
      {&lower_case_guid, "v3.0.2008.0601", InstallDecision::kUseDefaultFolder},
      {&older, "v3.0.2008.0601", InstallDecision::kAskOlderInstalled},
      {&same, "v3.0.2008.0601", InstallDecision::kUseEarlierFolder},
      {&newer, "v3.0.2008.0513", InstallDecision::kAskNewerInstalled},
      {&no_digits, "1.0", InstallDecision::kAskOlderInstalled},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_install(c.earlier, kGuid, c.package_version), c.expected)
        << (c.earlier ? c.earlier->version : "none") << " / " << c.package_version;
  }
}

TEST(DecideUninstall, RemovesRegistryOnlyForOurOwnEntry) {
  const PreviousInstall ours = Earlier("3.0.2008.0601");
  const PreviousInstall other_version = Earlier("3.0.2008.0513");
  const PreviousInstall other_guid = Earlier("3.0.2008.0601", "{00000000-0000-0000-0000-000000000000}");
  // Only a record with our GUID and the package's version counts as ours, and then the folder
  // decides: the same folder cleans, another refuses. Any other record keeps the registry, and no
  // record cleans it.
  struct {
    const PreviousInstall* earlier;
    bool same_folder;
    UninstallDecision expected;
  } cases[] = {
      {nullptr, false, UninstallDecision::kCleanRegistry},
      {&other_guid, true, UninstallDecision::kKeepRegistry},
      {&other_version, true, UninstallDecision::kKeepRegistry},
      {&ours, false, UninstallDecision::kRefuse},
      {&ours, true, UninstallDecision::kCleanRegistry},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_uninstall(c.earlier, kGuid, "v3.0.2008.0601", c.same_folder), c.expected);
  }
}

}  // namespace
}  // namespace installer
