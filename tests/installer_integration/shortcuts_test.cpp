// Shortcuts made in the Wine prefix's shell folders and a program menu of our own, read
// back with lnkinfo (liblnk-utils), which parses the .lnk files on its own.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/install_settings.h"
#include "install_fixture.h"
#include "readback.h"
#include "system/shell_folders.h"
#include "system/system_actions.h"
#include "wine_host.h"

namespace installer {
namespace {

constexpr char kUninstallName[] = "\xD0\xB6\xD4\xD8  PanecastActionsTest";  // 卸载, code page 936
constexpr char kIconName[] = "Panecast Actions Test";

ShortcutEntry entry(const char* name, const char* target) {
  ShortcutEntry e{};
  std::strcpy(e.name, name);
  std::strcpy(e.target, target);
  return e;
}

std::vector<std::string> paths(const std::vector<LinkEntry>& links) {
  std::vector<std::string> out;
  for (const LinkEntry& link : links) out.push_back(link.path);
  return out;
}

// lnkinfo's fields "Local path" and "Working directory" of a link.
struct LinkFields {
  std::string local_path;
  std::string working_directory;
};
LinkFields read_with_lnkinfo(const std::string& link) {
  LinkFields fields;
  const auto output = panecast_test::RunHostCommand("/usr/bin/lnkinfo '" + panecast_test::HostPath(link) + "'");
  if (!output) return fields;
  std::istringstream lines(*output);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    const std::string value = line.substr(colon + 2);
    if (name == "Local path") fields.local_path = value;
    if (name == "Working directory") fields.working_directory = value;
  }
  return fields;
}

// Wine keeps files under names in the host's character set. Where the host lacks the
// zh_CN.UTF-8 locale that set is ASCII, and a Chinese file name cannot be stored at all
// (Windows stores any name). The shortcut is then reported as not made and left out of
// its list, like any link whose file cannot be written.
bool host_stores_chinese_names(const std::string& folder) {
  WCHAR wide_folder[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, folder.c_str(), -1, wide_folder, MAX_PATH);
  const std::wstring probe = std::wstring(wide_folder) + L"\x5378\x8F7D.probe";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  DeleteFileW(probe.c_str());
  return true;
}

class Shortcuts : public InstallFixture {
 protected:
  void SetUp() override {
    InstallFixture::SetUp();
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    programs_ = std::string(temp) + "panecast actions\\Programs\\";
    ASSERT_TRUE(CreateDirectoryA(programs_.c_str(), nullptr));
    InstallSettings& s = install_settings();
    std::strcpy(s.programs_dir, programs_.c_str());
    std::strcpy(s.menu_folder, "Zelnor\\Meeting");
  }
  void TearDown() override {
    for (const auto* list : {&install_settings().start_menu_links,
                             &install_settings().desktop_links,
                             &install_settings().quick_launch_links}) {
      for (const LinkEntry& link : *list) DeleteFileA(link.path);
    }
    InstallFixture::TearDown();  // the program menu lies inside its folder
  }

  static void record(void* context, const char* link, bool created) {
    static_cast<Shortcuts*>(context)->reports_.emplace_back(link, created);
  }
  void run() { create_shortcuts({&Shortcuts::record, this}); }

  std::string programs_;
  std::vector<std::pair<std::string, bool>> reports_;
};

TEST_F(Shortcuts, MakesTheLinksOfEveryGroupAndListsThem) {
  InstallSettings& s = install_settings();
  s.want_menu_folder = s.want_start_menu_icon = s.want_desktop_icon = s.want_quick_launch_icon =
      true;
  s.menu_shortcuts = {entry("Meeting", "znplayer.exe"), entry(kUninstallName, "Uninstall.exe")};
  s.start_menu_icons = {entry(kIconName, "znplayer.exe")};
  s.desktop_icons = {entry(kIconName, "bin\\zndraw.exe")};
  s.quick_launch_icons = {entry(kIconName, "znplayer.exe")};
  char start_menu[MAX_PATH], desktop[MAX_PATH], app_data[MAX_PATH];
  ASSERT_TRUE(special_folder_path(start_menu, CSIDL_COMMON_STARTMENU));
  ASSERT_TRUE(special_folder_path(desktop, CSIDL_COMMON_DESKTOPDIRECTORY));
  ASSERT_TRUE(special_folder_path(app_data, CSIDL_APPDATA));
  const std::string menu = programs_ + "Zelnor\\Meeting\\";
  const std::string start_link = std::string(start_menu) + "\\" + kIconName + ".lnk";
  const std::string desktop_link = std::string(desktop) + "\\" + kIconName + ".lnk";
  const std::string quick_link = std::string(app_data) +
                                 "\\Microsoft\\Internet Explorer\\Quick Launch\\" + kIconName +
                                 ".lnk";
  // Wine's profile has no Quick Launch folder, and the action does not make one (Windows
  // keeps it in every profile); a link there fails like any link whose folder is missing.
  const bool quick_launch_folder =
      file_exists(std::string(app_data) + "\\Microsoft\\Internet Explorer\\Quick Launch");

  const bool chinese_names = host_stores_chinese_names(install_dir_);
  if (!chinese_names) std::printf("This host cannot store Chinese file names under Wine.\n");

  run();

  const std::vector<std::pair<std::string, bool>> expected_reports = {
      {menu + "Meeting.lnk", true},
      {menu + kUninstallName + ".lnk", chinese_names},
      {start_link, true},
      {desktop_link, true},
      {quick_link, quick_launch_folder},
  };
  EXPECT_EQ(reports_, expected_reports);
  std::vector<std::string> menu_links = {menu + "Meeting.lnk"};
  if (chinese_names) menu_links.push_back(menu + kUninstallName + ".lnk");
  EXPECT_EQ(paths(s.menu_links), menu_links);
  EXPECT_EQ(paths(s.start_menu_links), std::vector<std::string>{start_link});
  EXPECT_EQ(paths(s.desktop_links), std::vector<std::string>{desktop_link});
  EXPECT_EQ(s.quick_launch_links.size(), quick_launch_folder ? 1u : 0u);
  // programs_dir now names the program-menu folder itself, for the uninstall log.
  EXPECT_EQ(std::string(s.programs_dir), programs_ + "Zelnor\\Meeting");

  // The code page 936 name became the right Unicode file name.
  const std::wstring wide_uninstall =
      L"\\Zelnor\\Meeting\\\x5378\x8F7D  PanecastActionsTest.lnk";
  WCHAR wide_programs[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, programs_.c_str(), -1, wide_programs, MAX_PATH);
  std::wstring wide_path = wide_programs;
  wide_path.pop_back();
  EXPECT_EQ(GetFileAttributesW((wide_path + wide_uninstall).c_str()) != INVALID_FILE_ATTRIBUTES,
            chinese_names);

  const std::string folder = install_dir_.substr(0, install_dir_.size() - 1);
  const std::pair<std::string, std::string> links[] = {
      {menu + "Meeting.lnk", install_dir_ + "znplayer.exe"},
      {start_link, install_dir_ + "znplayer.exe"},
      {desktop_link, install_dir_ + "bin\\zndraw.exe"},
  };
  for (const auto& [link, target] : links) {
    const LinkFields fields = read_with_lnkinfo(link);
    EXPECT_EQ(fields.local_path, target) << link;
    EXPECT_EQ(fields.working_directory, folder) << link;
  }
}

TEST_F(Shortcuts, GroupsThatAreNotWantedOrEmptyMakeNothing) {
  InstallSettings& s = install_settings();
  s.want_start_menu_icon = true;  // wanted, but the package has no entries for it
  s.desktop_icons = {entry(kIconName, "znplayer.exe")};  // entries, but not wanted
  s.menu_shortcuts = {entry("Meeting", "znplayer.exe")};
  LinkEntry stale{};
  std::strcpy(stale.path, "C:\\stale.lnk");
  s.start_menu_links = {stale};
  s.desktop_links = {stale};

  run();
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(s.start_menu_links.empty());
  EXPECT_TRUE(s.desktop_links.empty());
  EXPECT_TRUE(s.menu_links.empty());
  EXPECT_EQ(std::string(s.programs_dir), programs_);  // no program menu, no extension
  EXPECT_FALSE(file_exists(programs_ + "Zelnor"));
}

TEST_F(Shortcuts, LinksThatCannotBeMadeAreReportedAndLeftOutOfTheList) {
  InstallSettings& s = install_settings();
  s.want_menu_folder = true;
  // The program-menu folder's name is taken by a file: its folder cannot be created.
  std::strcpy(s.menu_folder, "Taken");
  write_file(programs_ + "Taken", "a file, not a folder");
  s.menu_shortcuts = {entry("Meeting", "znplayer.exe")};
  run();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], std::make_pair(programs_ + "Taken\\Meeting.lnk", false));
  EXPECT_TRUE(s.menu_links.empty());

  // A link path that would pass 259 characters is refused whole, never cut: a deep
  // Programs folder, where a short name fits and a long one does not.
  reports_.clear();
  const std::string deep_programs = programs_ + std::string(150, 'p') + "\\";
  ASSERT_TRUE(CreateDirectoryA(deep_programs.c_str(), nullptr));
  std::strcpy(s.programs_dir, deep_programs.c_str());
  std::strcpy(s.menu_folder, "Meeting");
  const std::string long_name(90, 'n');
  s.menu_shortcuts = {entry("short", "znplayer.exe"), entry(long_name.c_str(), "znplayer.exe")};
  run();
  const std::string long_link = deep_programs + "Meeting\\" + long_name + ".lnk";
  ASSERT_GT(long_link.size(), 259u);
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_TRUE(reports_[0].second);
  EXPECT_EQ(reports_[1], std::make_pair(long_link, false));
  EXPECT_EQ(paths(s.menu_links), std::vector<std::string>{deep_programs + "Meeting\\short.lnk"});
}

TEST_F(Shortcuts, StartMenuFollowsTheUsersFamily) {
  InstallSettings& s = install_settings();
  s.want_start_menu_icon = true;
  s.start_menu_icons = {entry(kIconName, "znplayer.exe")};
  for (const bool all_users : {true, false}) {
    s.all_users = all_users;
    char folder[MAX_PATH];
    ASSERT_TRUE(special_folder_path(folder, all_users ? CSIDL_COMMON_STARTMENU : CSIDL_STARTMENU));
    run();
    const std::string link = std::string(folder) + "\\" + kIconName + ".lnk";
    EXPECT_EQ(paths(s.start_menu_links), std::vector<std::string>{link}) << all_users;
    EXPECT_EQ(read_with_lnkinfo(link).local_path, install_dir_ + "znplayer.exe");
    DeleteFileA(link.c_str());
  }
}

}  // namespace
}  // namespace installer
