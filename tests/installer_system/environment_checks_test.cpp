// The environment checks against the real registry, volumes and windows of the Wine
// prefix: previous installations, the system family, the proposed folder and the
// install-path check of the folder page.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "child_process.h"
#include "engine/install_settings.h"
#include "message_box_closer.h"
#include "system/disk_space.h"
#include "system/install_path_check.h"
#include "system/previous_install.h"
#include "system/system_check.h"
#include "system/win_handles.h"
#include "system/wizard_pages.h"
#include "test_files.h"

namespace installer {
namespace {

constexpr char kProductKey[] = "Software\\Zelnor\\SystemCheckProduct";
constexpr char kGuid[] = "{6F0D2A51-3C3E-4B8A-9F0A-2D7C1E5B9A10}";
constexpr char kOtherGuid[] = "{00000000-0000-0000-0000-000000000000}";
constexpr char kEarlierFolder[] = "D:\\Old\\Meeting";
constexpr char kDefaultFolder[] = "C:\\Program Files\\Zelnor\\Meeting";

void ResetSettings() {
  install_settings() = InstallSettings{};
  wizard_pages() = WizardPages{};
  InstallSettings& s = install_settings();
  std::strcpy(s.product_name, "SystemCheckProduct");
  std::strcpy(s.version, "v3.0.2008.0513");
  std::strcpy(s.product_guid, kGuid);
  std::strcpy(s.default_folder, "Zelnor\\Meeting");
  s.all_users = true;
  s.want_menu_folder = true;
}

void SetText(HKEY key, const char* name, const char* value) {
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           DWORD(std::strlen(value) + 1)),
            ERROR_SUCCESS);
}

// Writes an earlier installation of SystemCheckProduct; a null version writes none.
void WriteEarlierInstall(const char* version, const char* guid) {
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kProductKey);
  if (!version) return;
  RegistryKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, key.out(), nullptr),
            ERROR_SUCCESS);
  SetText(key.get(), "InstallPath", kEarlierFolder);
  SetText(key.get(), "Version", version);
  SetText(key.get(), "GUID", guid);
}

struct InstallCase {
  const char* name;
  const char* stored_version;  // null: nothing installed
  const char* stored_guid;
  int press;                   // 0: no question may be asked
  bool passes;
  const char* install_dir;
  bool is_upgrade;
};

TEST(CheckPreviousInstall, InstallModeFollowsTheEarlierInstallation) {
  const InstallCase cases[] = {
      {"nothing installed", nullptr, kGuid, 0, true, kDefaultFolder, false},
      {"other product", "3.0.2008.0513", kOtherGuid, 0, true, kDefaultFolder, false},
      {"same version", "3.0.2008.0513", kGuid, 0, true, kEarlierFolder, false},
      {"older, OK", "3.0.2008.0401", kGuid, IDOK, true, kEarlierFolder, true},
      {"older, Cancel", "3.0.2008.0401", kGuid, IDCANCEL, false, "", false},
      {"newer, OK", "3.0.2008.0601", kGuid, IDOK, true, kEarlierFolder, false},
      {"no digits, OK", "unknown", kGuid, IDOK, true, kEarlierFolder, true},
      // 19 characters fit the 20-byte limit; the key stops at the spaces.
      {"19-character version", "3.0.2008.0513      ", kGuid, 0, true, kEarlierFolder, false},
      // 20 characters do not: the earlier installation is invisible.
      {"20-character version", "3.0.2008.0401       ", kGuid, 0, true, kDefaultFolder, false},
  };
  for (const InstallCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSettings();
    WriteEarlierInstall(c.stored_version, c.stored_guid);
    MessageBoxCloser closer(GetCurrentThreadId(), c.press ? c.press : IDOK, c.press ? 10000 : 300);
    EXPECT_EQ(check_previous_install(nullptr), c.passes);
    EXPECT_EQ(closer.Seen().found, c.press != 0);
    const InstallSettings& s = install_settings();
    EXPECT_STREQ(s.install_dir, c.install_dir);
    EXPECT_EQ(s.is_upgrade, c.is_upgrade);
    if (c.passes) {
      const bool* enabled = wizard_pages().enabled;
      EXPECT_TRUE(enabled[kLicensePage]);
      EXPECT_EQ(enabled[kFolderPage], !c.is_upgrade);
      EXPECT_TRUE(enabled[kMenuFolderPage]);
      EXPECT_FALSE(enabled[kTasksPage]);  // the shipped program has no tasks page
      EXPECT_FALSE(enabled[kUninstallOptionsPage]);
      EXPECT_FALSE(enabled[0]);
    }
  }
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kProductKey);
}

struct UninstallCase {
  const char* name;
  const char* stored_version;
  const char* stored_guid;
  const char* install_dir;  // the folder the uninstaller was started for
  bool passes;
  bool clean_registry;
};

TEST(CheckPreviousInstall, UninstallModeDecidesWhetherTheRegistryIsOurs) {
  const UninstallCase cases[] = {
      {"nothing installed", nullptr, kGuid, kEarlierFolder, true, true},
      {"ours, folder in other case", "3.0.2008.0513", kGuid, "d:\\OLD\\meeting", true, true},
      {"other product", "3.0.2008.0513", kOtherGuid, kEarlierFolder, true, false},
      {"other version", "3.0.2008.0601", kGuid, kEarlierFolder, true, false},
      {"ours, other folder", "3.0.2008.0513", kGuid, "E:\\Elsewhere", false, true},
  };
  for (const UninstallCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSettings();
    install_settings().is_uninstall = true;
    std::strcpy(install_settings().install_dir, c.install_dir);
    WriteEarlierInstall(c.stored_version, c.stored_guid);
    MessageBoxCloser closer(GetCurrentThreadId(), IDOK, c.passes ? 300 : 10000);
    EXPECT_EQ(check_previous_install(nullptr), c.passes);
    EXPECT_EQ(closer.Seen().found, !c.passes);  // "程序初始化失败！" only when refusing
    EXPECT_EQ(install_settings().clean_registry, c.clean_registry);
    if (c.passes) {
      const bool* enabled = wizard_pages().enabled;
      for (int kind = kWelcomePage; kind <= kFinishPage; ++kind) {
        const bool uninstall_page =
            kind == kUninstallOptionsPage || kind == kProgressPage || kind == kFinishPage;
        EXPECT_EQ(enabled[kind], uninstall_page) << "page " << kind;
      }
    }
  }
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kProductKey);
}

TEST(DefaultInstallDir, AppendsTheDefaultFolderToProgramFiles) {
  for (bool all_users : {true, false}) {  // shell folder, then the registry value
    ResetSettings();
    install_settings().all_users = all_users;
    char dir[MAX_PATH];
    default_install_dir(dir);
    EXPECT_STREQ(dir, kDefaultFolder) << all_users;
  }
}

// --- the system family, in a process of its own ---

// The probe's exit code; 1000 when it did not start, 1001 when it did not end.
DWORD RunProbe(const char* initial_all_users) {
  const panecast_test::ChildProcess probe(
      "\"" + (panecast_test::ProgramFolder() / "environment_probe.exe").string() + "\" " +
      initial_all_users);
  if (!probe.started()) return 1000;
  if (!probe.WaitForExit(30000)) return 1001;
  return probe.exit_code();
}

constexpr char kProbeDefaults[] = "Software\\Wine\\AppDefaults\\environment_probe.exe";

TEST(CheckEnvironment, NtFamilySetsAllUsers) {
  RegDeleteKeyA(HKEY_CURRENT_USER, kProbeDefaults);
  EXPECT_EQ(RunProbe("0"), 21u);  // NT family, all_users set
}

// Wine answers GetVersionExA with the Windows version configured for the program.
TEST(CheckEnvironment, NineXFamilyClearsAllUsers) {
  {
    RegistryKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kProbeDefaults, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    SetText(key.get(), "Version", "win98");
  }
  EXPECT_EQ(RunProbe("1"), 10u);  // 9x family, all_users cleared
  RegDeleteKeyA(HKEY_CURRENT_USER, kProbeDefaults);
}

// --- free space and the folder page's path check ---

TEST(FreeDiskBytes, MeasuresRealVolumesOnly) {
  const uint64_t free = free_disk_bytes("C:\\");
  EXPECT_NE(free, kUnknownFreeBytes);
  EXPECT_GT(free, 0u);
  EXPECT_EQ(free_disk_bytes("Q:\\"), kUnknownFreeBytes);
}

// Stands in for the folder page: a window with the free-space line.
class FolderPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    page_.reset(CreateWindowA("STATIC", "", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr));
    ASSERT_TRUE(page_);
    ASSERT_NE(CreateWindowA("STATIC", "stale", WS_CHILD, 0, 0, 200, 20, page_.get(),
                            reinterpret_cast<HMENU>(kFreeSpaceLineId), nullptr, nullptr),
              nullptr);
  }
  std::string FreeSpaceLine() const {
    char text[200];
    GetDlgItemTextA(page_.get(), kFreeSpaceLineId, text, sizeof text);
    return text;
  }
  OwnedWindow page_;
};

TEST_F(FolderPage, AcceptsFoldersBelowAVolumeRoot) {
  const std::string longest = "C:\\" + std::string(254, 'a');  // 257 characters
  struct {
    std::string path;
    bool accepted;
    bool free_space_shown;
  } cases[] = {
      {"C:\\", false, true},         // the bare root: free space shown, Next disabled
      {"C:\\\\Tools", false, true},  // doubled backslash after the root
      {"C:\\Tools\\", true, true},
      {"C:\\Tools", true, true},
      {longest, true, true},
      {"Q:\\Tools", false, false},  // no such volume
      {"Tools", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validate_install_path(page_.get(), c.path.c_str()), c.accepted) << c.path;
    // 剩余空间：
    EXPECT_EQ(FreeSpaceLine().rfind("\xCA\xA3\xD3\xE0\xBF\xD5\xBC\xE4\xA3\xBA", 0) == 0,
              c.free_space_shown)
        << c.path << ": " << FreeSpaceLine();
  }
}

TEST_F(FolderPage, WarnsAboutAPathOf258Characters) {
  const std::string too_long = "C:\\" + std::string(255, 'a');
  MessageBoxCloser closer(GetCurrentThreadId(), IDOK);
  EXPECT_FALSE(validate_install_path(page_.get(), too_long.c_str()));
  const SeenMessageBox& seen = closer.Seen();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, "\xBE\xAF\xB8\xE6\xA3\xA1");  // 警告！
  EXPECT_EQ(FreeSpaceLine(), "");
}

TEST_F(FolderPage, RefusesAVolumeWithoutEnoughSpace) {
  // More than any volume can offer is not expressible in 32 bits; the largest count is.
  install_settings().required_space = 0xFFFFFFFF;
  const bool enough = free_disk_bytes("C:\\") > 0xFFFFFFFFull;
  EXPECT_EQ(validate_install_path(page_.get(), "C:\\Tools"), enough);
}

}  // namespace
}  // namespace installer
