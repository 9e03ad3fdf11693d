// How the uninstaller starts, run as the real program under Wine: the installed
// "Uninstall.exe" hands over to a copy in the temporary folder, and the copy refuses to
// go on while a file is held open or when the log names another folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "../installer_system/message_box_closer.h"
#include "../installer_wizard/wizard_session.h"
#include "engine/install_settings.h"
#include "engine/uninstaller_file.h"
#include "setup_fixture.h"
#include "system/wizard_pages.h"
#include "wizard/wizard_ids.h"

namespace workers_test {
namespace {

// A product installed in a scratch folder: two files and the uninstaller written from a
// setup program built from bin/installer.exe, hidden as the install worker leaves it.
class InstalledProduct : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(build_setup("product_name = Panecast\nversion = v3.0\n"
                            "product_guid = {12345678-1234-1234-1234-123456789ABC}\n",
                            {{"panecast.exe", noise(100, 1)}}, built_, error))
        << error;
    fs::create_directories(dir_ / "lib");
    WriteBytes(dir_ / "panecast.exe", noise(100, 1));
    WriteBytes(dir_ / "lib" / "codec.dll", noise(100, 2));

    installer::InstallSettings installed;
    std::strcpy(installed.product_name, "Panecast");
    std::strcpy(installed.version, "v3.0");
    std::strcpy(installed.product_guid, "{12345678-1234-1234-1234-123456789ABC}");
    std::strcpy(installed.install_dir, (dir_.string() + "\\").c_str());
    installed.file_count = 2;
    installed.installed_files.resize(2);
    std::strcpy(installed.installed_files[0].name, "panecast.exe");
    std::strcpy(installed.installed_files[1].name, "lib\\codec.dll");
    ASSERT_TRUE(installer::write_uninstaller_with(
        uninstaller().string().c_str(), built_.setup.data(), built_.package_offset(),
        installer::kSetupMarker, built_.package_offset(), installed));
    SetFileAttributesA(uninstaller().string().c_str(), FILE_ATTRIBUTE_HIDDEN);
  }

  fs::path uninstaller() const { return dir_ / "Uninstall.exe"; }

  ScratchFolder scratch_{"uninstall_start"};
  fs::path dir_ = scratch_.path() / "Product";
  BuiltSetup built_;
};

TEST_F(InstalledProduct, UninstallerHandsOverToATemporaryCopyWithItsFolder) {
  const std::set<std::string> before = temporary_copies();
  ASSERT_EQ(wait_for_exit(ChildProcess("\"" + uninstaller().string() + "\"")), 0u);

  const std::set<std::string> made = copies_since(before);
  ASSERT_EQ(made.size(), 1u) << "one zz~ copy in the temporary folder";
  const std::string copy = *made.begin();
  EXPECT_EQ(ReadBytes(copy), ReadBytes(uninstaller()));

  // The copy runs in uninstall mode on the product folder: having read the log from the
  // folder's "Uninstall.exe" it offers that folder for removal.
  installer::WizardWindows wizard;
  ASSERT_TRUE(wizard.AttachToProgram(copy, 30000)) << "the copy shows the uninstall wizard";
  ASSERT_TRUE(wizard.WaitForKind(installer::kUninstallOptionsPage));
  EXPECT_EQ(wizard.PageText(installer::kUninstallFolderEdit), dir_.string());
  // Leaving asks nothing and puts the uninstaller's hidden attribute back.
  wizard.ClickFrame(installer::kCancelButton);
  EXPECT_TRUE(wizard.WaitClosed(30000));
  EXPECT_TRUE(hidden(uninstaller()));
  EXPECT_TRUE(fs::exists(dir_ / "panecast.exe"));
  delete_copy(copy);
}

BOOL CALLBACK NoteVisible(HWND window, LPARAM shown) {
  *reinterpret_cast<bool*>(shown) |= IsWindowVisible(window) != 0;
  return TRUE;
}

// Whether a top-level window of `thread` shows; the copy's splash says it has started.
bool ThreadShowsAWindow(DWORD thread) {
  bool shown = false;
  EnumThreadWindows(thread, NoteVisible, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// How long the test plays the ending launcher: well past the copy's start, well short of
// the time the copy waits for a launcher.
constexpr DWORD kLauncherHoldMs = 2000;

TEST_F(InstalledProduct, CopyWaitsForTheEndingLauncherToLetGoOfTheUninstaller) {
  // Held as the launcher's running image holds it: others may read it, nobody may have it
  // alone. The in-use scan would count it as a program of the product still running.
  HANDLE image = CreateFileA(uninstaller().string().c_str(), GENERIC_READ, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(image, INVALID_HANDLE_VALUE);
  const fs::path copy = scratch_.path() / "zz~held.tmp";
  fs::copy_file(uninstaller(), copy);
  const ChildProcess run("\"" + copy.string() + "\" \"" + dir_.string() + "\"");
  ASSERT_TRUE(run.started());
  for (int i = 0; i < 200 && !ThreadShowsAWindow(run.thread_id()); ++i) Sleep(50);
  {
    // Past its splash the copy reaches its in-use scan within milliseconds, and well
    // inside this window. A copy that did not wait for the launcher finds the image held
    // there and says so; one that waits shows nothing until the image is let go.
    installer::MessageBoxCloser in_use_box(run.thread_id(), IDOK, kLauncherHoldMs);
    const bool stopped = in_use_box.Seen().found;
    CloseHandle(image);
    ASSERT_FALSE(stopped) << "the copy did not wait for the ending launcher";
  }

  installer::WizardWindows wizard;
  if (!wizard.AttachToProgram(copy.string(), 30000)) {
    // Its in-use message would wait for a hand that never comes: it is terminated as the
    // test leaves.
    FAIL() << "the copy stopped at the in-use check instead of opening its wizard";
  }
  ASSERT_TRUE(wizard.WaitForKind(installer::kUninstallOptionsPage));
  wizard.ClickFrame(installer::kCancelButton);
  EXPECT_TRUE(wizard.WaitClosed(30000));
  EXPECT_EQ(wait_for_exit(run), 0u);
}

TEST_F(InstalledProduct, FileHeldOpenStopsTheUninstallAtStartWithNothingDeleted) {
  const fs::path held = dir_ / "lib" / "codec.dll";
  HANDLE open = CreateFileA(held.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  // The installed uninstaller stands in for its temporary copy: same image, same log.
  const ChildProcess run("\"" + uninstaller().string() + "\" \"" + dir_.string() + "\"");
  ASSERT_TRUE(run.started());
  installer::MessageBoxCloser closer(run.thread_id(), IDOK, 20000);
  const installer::SeenMessageBox& seen = closer.Seen();
  EXPECT_EQ(wait_for_exit(run), 0u);
  CloseHandle(open);

  ASSERT_TRUE(seen.found);
  EXPECT_EQ(from_936(seen.text),
            L"系统检测到您卸载的程序中还有文件正在使用！\n\n请先退出程序，然后再卸载。");
  EXPECT_TRUE(fs::exists(held));
  EXPECT_TRUE(fs::exists(dir_ / "panecast.exe"));
  EXPECT_TRUE(fs::exists(uninstaller()));
}

TEST_F(InstalledProduct, UninstallerMovedToAnotherFolderFailsAtStart) {
  const fs::path moved = scratch_.path() / "Moved";
  fs::create_directories(moved);
  SetFileAttributesA(uninstaller().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::copy_file(uninstaller(), moved / "Uninstall.exe");
  const ChildProcess run("\"" + (moved / "Uninstall.exe").string() + "\" \"" + moved.string() +
                         "\"");
  ASSERT_TRUE(run.started());
  installer::MessageBoxCloser closer(run.thread_id(), IDOK, 20000);
  const installer::SeenMessageBox& seen = closer.Seen();
  EXPECT_EQ(wait_for_exit(run), 0u);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(from_936(seen.text), L"程序初始化失败！");
}

}  // namespace
}  // namespace workers_test
