// How the uninstaller starts, run as the real program under Wine: the installed
// "Uninstall.exe" hands over to a copy in the temporary folder, and the copy refuses to
// go on while a file is held open or when the log names another folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "../installer_system/message_box_closer.h"
#include "engine/install_settings.h"
#include "engine/uninstaller_file.h"
#include "setup_fixture.h"

namespace workers_test {
namespace {

struct Started {
  HANDLE process = nullptr;
  DWORD thread_id = 0;
};

Started start(const std::string& command_line) {
  std::string line = command_line;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return {};
  }
  CloseHandle(process.hThread);
  return {process.hProcess, process.dwThreadId};
}

DWORD finish(const Started& started) {
  DWORD code = 0xDEAD;
  if (WaitForSingleObject(started.process, 30000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(started.process, &code);
  }
  CloseHandle(started.process);
  return code;
}

std::set<std::string> temporary_copies() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(temp, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("zz~", 0) == 0) names.insert(entry.path().string());
  }
  return names;
}

bool hidden(const fs::path& path) {
  const DWORD attributes = GetFileAttributesA(path.string().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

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
    write_bytes(dir_ / "panecast.exe", noise(100, 1));
    write_bytes(dir_ / "lib" / "codec.dll", noise(100, 2));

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
  ASSERT_EQ(finish(start("\"" + uninstaller().string() + "\"")), 0u);

  std::set<std::string> made;
  for (const std::string& name : temporary_copies()) {
    if (!before.count(name)) made.insert(name);
  }
  ASSERT_EQ(made.size(), 1u) << "one zz~ copy in the temporary folder";
  const fs::path copy = *made.begin();
  EXPECT_EQ(read_bytes(copy), read_bytes(uninstaller()));

  // The copy runs in uninstall mode on the product folder: having read the log from the
  // folder's "Uninstall.exe" it scans the folder, which clears every file's attributes.
  for (int tries = 0; tries < 300 && hidden(uninstaller()); ++tries) Sleep(50);
  EXPECT_FALSE(hidden(uninstaller()));
  for (int tries = 0; tries < 100 && !DeleteFileA(copy.string().c_str()); ++tries) Sleep(50);
}

TEST_F(InstalledProduct, FileHeldOpenStopsTheUninstallAtStartWithNothingDeleted) {
  const fs::path held = dir_ / "lib" / "codec.dll";
  HANDLE open = CreateFileA(held.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  // The installed uninstaller stands in for its temporary copy: same image, same log.
  const Started run = start("\"" + uninstaller().string() + "\" \"" + dir_.string() + "\"");
  ASSERT_NE(run.process, nullptr);
  installer::MessageBoxCloser closer(run.thread_id, IDOK, 20000);
  const installer::SeenMessageBox& seen = closer.Seen();
  EXPECT_EQ(finish(run), 0u);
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
  const Started run =
      start("\"" + (moved / "Uninstall.exe").string() + "\" \"" + moved.string() + "\"");
  ASSERT_NE(run.process, nullptr);
  installer::MessageBoxCloser closer(run.thread_id, IDOK, 20000);
  const installer::SeenMessageBox& seen = closer.Seen();
  EXPECT_EQ(finish(run), 0u);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(from_936(seen.text), L"程序初始化失败！");
}

}  // namespace
}  // namespace workers_test
