// The uninstall worker on real files, folders and a real progress page: what partial
// and complete removal delete and keep, and the lines and steps they show.
#include "engine/uninstall_worker.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../installer_integration/readback.h"
#include "engine/in_use_scan.h"
#include "engine/install_settings.h"
#include "progress_page_window.h"
#include "setup_fixture.h"
#include "wine_host.h"

namespace workers_test {
namespace {

using installer::install_settings;
using installer::InstallSettings;

void make_file(const fs::path& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  fs::create_directories(path.parent_path());
  WriteBytes(path, {1, 2, 3});
  SetFileAttributesA(path.string().c_str(), attributes);
}

// An installation of three listed files and its uninstaller, a file the user made
// beside them, two program-menu shortcuts and one on the desktop, all in a scratch
// folder; install_settings() as the uninstall start-up leaves it.
class Uninstall : public ::testing::Test {
 protected:
  void SetUp() override {
    make_file(dir_ / "panecast.exe");
    make_file(dir_ / "lib" / "panecast.dll");
    make_file(dir_ / "lib" / "codec" / "tiles.dll");
    make_file(dir_ / "Uninstall.exe", FILE_ATTRIBUTE_HIDDEN);
    make_file(user_file_, FILE_ATTRIBUTE_READONLY);
    make_file(menu_ / "Panecast.lnk");
    make_file(menu_ / "Uninstall Panecast.lnk");
    make_file(desktop_ / "Panecast.lnk");

    InstallSettings& s = install_settings();
    s = InstallSettings{};
    std::strcpy(s.install_dir, dir_.string().c_str());
    for (const char* name : {"panecast.exe", "lib\\panecast.dll", "lib\\codec\\tiles.dll"}) {
      installer::FileEntry entry;
      std::strcpy(entry.name, name);
      s.installed_files.push_back(entry);
    }
    std::strcpy(s.programs_dir, menu_.string().c_str());
    add_link(s.menu_links, menu_ / "Panecast.lnk");
    add_link(s.menu_links, menu_ / "Uninstall Panecast.lnk");
    add_link(s.desktop_links, desktop_ / "Panecast.lnk");
    s.folder_file_count = 5;
    s.present_file_count = 3;
    // The registry part has its own cases below; these look at files and links only.
    s.clean_registry = false;
  }

  static void add_link(std::vector<installer::LinkEntry>& list, const fs::path& path) {
    installer::LinkEntry link;
    std::strcpy(link.path, path.string().c_str());
    list.push_back(link);
  }

  std::wstring at(const fs::path& path) const { return widen(path.string()); }

  // The shell folders the removal may delete shortcuts in, all inside the scratch folder.
  static installer::ShortcutFolders scratch_folders(const fs::path& root) {
    installer::ShortcutFolders folders;
    std::strcpy(folders.programs, (root / "Programs").string().c_str());
    std::strcpy(folders.start_menu, (root / "Start Menu").string().c_str());
    std::strcpy(folders.desktop, (root / "Desktop").string().c_str());
    std::strcpy(folders.quick_launch, (root / "Quick Launch").string().c_str());
    return folders;
  }

  ScratchFolder scratch_{"uninstall_worker"};
  fs::path dir_ = scratch_.path() / "Product";
  fs::path user_file_ = dir_ / "lib" / "notes.txt";
  fs::path menu_ = scratch_.path() / "Programs" / "Zelnor Panecast";
  fs::path desktop_ = scratch_.path() / "Desktop";
  installer::ShortcutFolders folders_ = scratch_folders(scratch_.path());
  ProgressPageWindow page_;
};

TEST_F(Uninstall, PartialRemovalKeepsWhatTheUserMade) {
  ASSERT_TRUE(installer::remove_installation(folders_, page_.report()));

  const std::vector<std::wstring> expected = {
      L"删除文件：" + at(dir_ / "panecast.exe"),
      L"删除文件：" + at(dir_ / "lib\\panecast.dll"),
      L"删除文件：" + at(dir_ / "lib\\codec\\tiles.dll"),
      L"删除文件：" + at(dir_ / "Uninstall.exe"),
      L"删除文件：" + at(menu_ / "Panecast.lnk"),
      L"删除文件：" + at(menu_ / "Uninstall Panecast.lnk"),
      L"删除文件：" + at(desktop_ / "Panecast.lnk"),
      L"已完成"};
  EXPECT_EQ(page_.lines(), expected);
  EXPECT_EQ(page_.status(), L"已完成");
  EXPECT_GT(page_.top_index(), 0);
  EXPECT_TRUE(page_.line_in_view(7)) << "scrolled to the last line";
  // Three links + 12 + three present files; every deletion was one step.
  EXPECT_EQ(page_.upper(), 18);
  EXPECT_EQ(page_.position(), 18);

  EXPECT_TRUE(fs::exists(user_file_));
  EXPECT_FALSE(fs::exists(dir_ / "lib" / "codec")) << "emptied folders go";
  EXPECT_FALSE(fs::exists(dir_ / "panecast.exe"));
  EXPECT_FALSE(fs::exists(menu_)) << "the emptied program-menu folder goes";
  EXPECT_TRUE(fs::exists(desktop_));
}

TEST_F(Uninstall, CompleteRemovalDeletesTheWholeFolder) {
  install_settings().complete_removal = true;
  ASSERT_TRUE(installer::remove_installation(folders_, page_.report()));

  const std::vector<std::wstring> lines = page_.lines();
  ASSERT_EQ(lines.size(), 5u + 2u + 1u + 3u + 1u);  // files, sub-folders, folder, links, end
  for (const char* name : {"panecast.exe", "Uninstall.exe", "lib\\panecast.dll",
                           "lib\\notes.txt", "lib\\codec\\tiles.dll"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"删除文件：" + at(dir_ / name)), lines.end())
        << name;
  }
  for (const char* name : {"lib", "lib\\codec"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"移除目录：" + at(dir_ / name)), lines.end())
        << name;
  }
  const std::vector<std::wstring> tail(lines.end() - 5, lines.end());
  EXPECT_EQ(tail, (std::vector<std::wstring>{L"移除目录：" + at(dir_),
                                             L"删除文件：" + at(menu_ / "Panecast.lnk"),
                                             L"删除文件：" + at(menu_ / "Uninstall Panecast.lnk"),
                                             L"删除文件：" + at(desktop_ / "Panecast.lnk"),
                                             L"已完成"}));
  EXPECT_FALSE(fs::exists(dir_)) << "the read-only file the user made goes too";
  EXPECT_EQ(page_.upper(), 3 + 12 + 5);
  EXPECT_EQ(page_.position(), 3 + 12 + 5);
}

TEST_F(Uninstall, DotNamesAreNeverDeletedSoTheirFoldersStay) {
  make_file(dir_ / "lib" / ".keep");
  install_settings().complete_removal = true;
  ASSERT_TRUE(installer::remove_installation(folders_, page_.report()));
  const std::vector<std::wstring> lines = page_.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), L"无法删除：" + at(dir_ / "lib")), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), L"无法删除：" + at(dir_)), lines.end());
  EXPECT_TRUE(fs::exists(dir_ / "lib" / ".keep"));
  EXPECT_FALSE(fs::exists(user_file_));
  EXPECT_FALSE(fs::exists(dir_ / "lib" / "codec"));
}

TEST_F(Uninstall, ListedUninstallerIsDeletedWithTheFilesThenReportedMissing) {
  installer::FileEntry entry;
  std::strcpy(entry.name, "Uninstall.exe");
  install_settings().installed_files.push_back(entry);
  SetFileAttributesA((dir_ / "Uninstall.exe").string().c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(installer::remove_installation(folders_, page_.report()));
  const std::vector<std::wstring> lines = page_.lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], L"删除文件：" + at(dir_ / "Uninstall.exe"));
  EXPECT_EQ(lines[4], L"无法删除：" + at(dir_ / "Uninstall.exe"));
}

TEST_F(Uninstall, WithoutProgramMenuLinksTheMenuFolderIsLeftAlone) {
  const fs::path empty_programs = scratch_.path() / "Programs" / "Empty";
  fs::create_directories(empty_programs);
  std::strcpy(install_settings().programs_dir, empty_programs.string().c_str());
  install_settings().menu_links.clear();
  ASSERT_TRUE(installer::remove_installation(folders_, page_.report()));
  EXPECT_TRUE(fs::exists(empty_programs));
  EXPECT_TRUE(fs::exists(menu_ / "Panecast.lnk"));
}

TEST_F(Uninstall, PathsOfADamagedLogLeadingElsewhereAreNeverTouched) {
  // Every file, link and folder a damaged log might name outside the places it owns,
  // beside others' files and empty folders that must stay.
  const fs::path outside = scratch_.path() / "outside.txt";
  const fs::path outside_link = scratch_.path() / "outside.lnk";
  const fs::path others_menu = scratch_.path() / "Programs" / "Other Product";
  const fs::path others_link = scratch_.path() / "Programs" / "Other.lnk";
  const fs::path start_menu_link = scratch_.path() / "Start Menu" / "Panecast.lnk";
  const fs::path not_a_link = desktop_ / "notes.txt";
  const std::string root = scratch_.path().string();
  const std::string climb = "..\\..\\" + scratch_.path().filename().string();

  struct Case {
    const char* what;
    std::vector<std::string> files;  // relative to the install folder
    std::vector<std::string> desktop_links;
    std::vector<std::string> start_menu_links;
    std::string programs_dir;        // the program-menu folder the log names
    std::vector<std::string> menu_links;
  };
  const Case cases[] = {
      {"file names climbing out",
       {"..\\outside.txt", "lib/../../outside.txt", "lib\\..\\..\\outside.txt",
        "lib\\codec\\..\\..\\..\\outside.txt", climb + "\\outside.txt", root + "\\outside.txt",
        "outside.txt:$DATA"},
       {}, {}, "", {}},
      {"links outside their shell folder",
       {},
       {outside_link.string(), desktop_.string() + "\\..\\outside.lnk",
        desktop_.string() + "/../outside.lnk", outside.string(), not_a_link.string()},
       {desktop_.string() + "\\..\\Start Menu\\Panecast.lnk"}, "", {}},
      {"the Programs folder itself as the program-menu folder (an empty name)",
       {}, {}, {}, (scratch_.path() / "Programs").string() + "\\", {others_link.string()}},
      {"a program-menu folder beside the Programs folder",
       {}, {}, {}, scratch_.path().string(), {outside_link.string()}},
      {"a program-menu folder climbing out of the Programs folder",
       {}, {}, {}, (scratch_.path() / "Programs").string() + "\\Zelnor\\..\\..",
       {outside_link.string()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (const fs::path& file : {outside, not_a_link, outside_link, others_link, start_menu_link}) {
      make_file(file);
    }
    fs::create_directories(others_menu);
    ProgressPageWindow page;
    InstallSettings& s = install_settings();
    s.installed_files.clear();
    for (const std::string& name : c.files) {
      installer::FileEntry entry;
      std::strcpy(entry.name, name.c_str());
      s.installed_files.push_back(entry);
    }
    s.desktop_links.clear();
    for (const std::string& link : c.desktop_links) add_link(s.desktop_links, link);
    for (const std::string& link : c.start_menu_links) add_link(s.start_menu_links, link);
    if (!c.programs_dir.empty()) {
      std::strcpy(s.programs_dir, c.programs_dir.c_str());
      s.menu_links.clear();
      for (const std::string& link : c.menu_links) add_link(s.menu_links, link);
    }

    ASSERT_TRUE(installer::remove_installation(folders_, page.report()));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(outside_link));
    EXPECT_TRUE(fs::exists(others_link));
    EXPECT_TRUE(fs::exists(others_menu)) << "another product's empty menu folder stays";
    EXPECT_TRUE(fs::exists(start_menu_link));
    EXPECT_TRUE(fs::exists(not_a_link)) << "only .lnk files go from the shell folders";
    EXPECT_EQ(page.lines().back(), L"已完成");
  }
}

DWORD attributes_of(const fs::path& path) { return GetFileAttributesA(path.string().c_str()); }

TEST_F(Uninstall, FolderLinksAreRemovedAsLinksAndNeverFollowed) {
  // A folder the installation links to from inside its own folder, holding another
  // product's file and an empty folder of its own.
  const fs::path elsewhere = scratch_.path() / "Elsewhere";
  make_file(elsewhere / "deep" / "theirs.txt");
  fs::create_directories(elsewhere / "empty");
  const fs::path link = dir_ / "lib" / "shared";
  // Made by the host: under Wine, CreateSymbolicLinkA reports success and makes nothing,
  // and "mklink /j" fails. A host link to a folder is what Wine shows as a folder that
  // is a reparse point, as Windows shows a junction.
  const std::string target = panecast_test::HostPath(elsewhere.string());
  const std::string made = panecast_test::HostPath(link.string());
  ASSERT_FALSE(target.empty());
  ASSERT_FALSE(made.empty());
  // Wine cannot remove it (below), and the scratch folder goes only without it.
  struct HostLink {
    std::string path;
    ~HostLink() { panecast_test::RunHostCommand("rm -f '" + path + "'"); }
  } host_link{made};
  ASSERT_TRUE(panecast_test::RunHostCommand("ln -s '" + target + "' '" + made + "'"));
  ASSERT_EQ(attributes_of(link) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
            DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  ASSERT_TRUE(fs::exists(link / "deep" / "theirs.txt"));

  // Partial removal first: it leaves the link, which is not listed, for complete removal.
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "complete removal" : "partial removal");
    SetUp();
    install_settings().complete_removal = complete;
    ProgressPageWindow page;
    ASSERT_TRUE(installer::remove_installation(folders_, page.report()));
    EXPECT_TRUE(fs::exists(elsewhere / "deep" / "theirs.txt"));
    EXPECT_TRUE(fs::exists(elsewhere / "empty")) << "an empty folder behind the link stays";
    EXPECT_EQ(page.lines().back(), L"已完成");
    if (!complete) continue;
    // Windows removes a link to a folder itself and the install folder after it. Wine
    // follows a host link when asked to remove it, finds the folder behind it not empty
    // and refuses: the link and the install folder stay, and the page says so.
    const std::vector<std::wstring> lines = page.lines();
    const std::wstring link_line =
        (panecast_test::UnderWine() ? L"无法删除：" : L"删除文件：") + at(link);
    EXPECT_NE(std::find(lines.begin(), lines.end(), link_line), lines.end());
    EXPECT_EQ(fs::exists(dir_), panecast_test::UnderWine());
    EXPECT_FALSE(fs::exists(dir_ / "panecast.exe"));
  }
}

TEST_F(Uninstall, InUseScanLeavesAttributesAndRemovalClearsThemWhereItDeletes) {
  // The scan runs before the user has agreed to anything, and the user may still leave:
  // whatever it finds, every file keeps its attributes.
  const fs::path listed_read_only = dir_ / "lib" / "panecast.dll";
  SetFileAttributesA(listed_read_only.string().c_str(), FILE_ATTRIBUTE_READONLY);
  const fs::path watched[] = {user_file_, listed_read_only, dir_ / "Uninstall.exe"};
  DWORD before[3];
  for (int i = 0; i < 3; ++i) before[i] = attributes_of(watched[i]);
  ASSERT_TRUE(before[0] & FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(before[1] & FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(before[2] & FILE_ATTRIBUTE_HIDDEN);

  const fs::path held = dir_ / "lib" / "codec" / "tiles.dll";
  for (const bool hold : {true, false}) {
    SCOPED_TRACE(hold ? "a file held open" : "nothing held");
    HANDLE open = hold ? CreateFileA(held.string().c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr)
                       : INVALID_HANDLE_VALUE;
    ASSERT_EQ(open != INVALID_HANDLE_VALUE, hold);
    const int found = installer::scan_folder_in_use(dir_.string().c_str());
    if (hold) CloseHandle(open);
    EXPECT_EQ(found, hold ? installer::kFolderInUse : 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(attributes_of(watched[i]), before[i]) << watched[i];
  }

  // Partial removal deletes the listed read-only file itself and leaves the user's as
  // it was.
  ASSERT_TRUE(installer::remove_installation(folders_, page_.report()));
  EXPECT_FALSE(fs::exists(listed_read_only));
  EXPECT_FALSE(fs::exists(dir_ / "Uninstall.exe"));
  EXPECT_EQ(attributes_of(user_file_), before[0]);
}

// The entries an installation of "UninstallWorkerTest" with main program
// "wiringtest.exe" leaves in the registry, as key (or key and value) paths.
const char kTestProductKey[] = "Software\\Zelnor\\UninstallWorkerTest";
const char kTestUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\UninstallWorkerTest";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kTypeKeys[] = {".zmv", "Zelnor_zmv\\Shell\\Open\\Command", ".zwb",
                                 "Zelnor_zwb\\DefaultIcon", ".vot", "Zelnor_vote\\DefaultIcon"};

void set_text(HKEY root, const char* key_path, const char* name, const char* data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key_path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS)
      << key_path;
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                 DWORD(std::strlen(data) + 1));
  RegCloseKey(key);
}

void write_test_entries() {
  set_text(HKEY_LOCAL_MACHINE, kTestProductKey, "Version", "v3.0");
  set_text(HKEY_LOCAL_MACHINE, kTestUninstallKey, "DisplayName", "Panecast");
  set_text(HKEY_LOCAL_MACHINE, kRunKey, "wiringtest", "C:\\Product\\wiringtest.exe");
  for (const char* key : kTypeKeys) set_text(HKEY_CLASSES_ROOT, key, nullptr, "x");
}

// How many of the entries are in the registry, read back through the API.
int entries_present() {
  int present = installer::key_exists(HKEY_LOCAL_MACHINE, kTestProductKey) +
                installer::key_exists(HKEY_LOCAL_MACHINE, kTestUninstallKey) +
                installer::read_text(HKEY_LOCAL_MACHINE, kRunKey, "wiringtest").has_value();
  for (const char* key : kTypeKeys) present += installer::key_exists(HKEY_CLASSES_ROOT, key);
  return present;
}

TEST_F(Uninstall, RegistryEntriesGoOnlyWhenTheyAreOurs) {
  struct Case {
    bool clean_registry;
    bool entries_written;
    const wchar_t* line;  // before "已完成"; null: none
    int entries_left;
  };
  const Case cases[] = {
      {true, true, L"清除注册表", 0},
      {false, true, nullptr, 9},
      // Nothing there to remove: the removal reports its failure and the run finishes.
      {true, false, L"清除注册表失败！", 0},
  };
  for (const Case& c : cases) {
    SetUp();  // the same installation again for each case, on a fresh page
    ProgressPageWindow page;
    forget_product("UninstallWorkerTest", "wiringtest");
    if (c.entries_written) write_test_entries();
    InstallSettings& s = install_settings();
    std::strcpy(s.product_name, "UninstallWorkerTest");
    std::strcpy(s.main_exe, "bin\\wiringtest.exe");
    s.clean_registry = c.clean_registry;

    ASSERT_TRUE(installer::remove_installation(folders_, page.report()));
    const std::vector<std::wstring> lines = page.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), L"已完成");
    const std::wstring& before_end = lines[lines.size() - 2];
    EXPECT_EQ(before_end, c.line ? c.line : L"删除文件：" + at(desktop_ / "Panecast.lnk"))
        << c.clean_registry << c.entries_written;
    EXPECT_EQ(entries_present(), c.entries_left) << c.clean_registry << c.entries_written;
    EXPECT_EQ(page.position(), page.upper());
    forget_product("UninstallWorkerTest", "wiringtest");
  }
}

}  // namespace
}  // namespace workers_test
