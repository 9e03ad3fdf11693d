// The built setup program started without arguments under Wine and driven through its
// wizard from the test process, page by page, as a person would; then the installed
// "Uninstall.exe" started the same way, as Add/Remove Programs starts it, handing over
// to its temporary copy, whose wizard removes the product.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../installer_integration/readback.h"
#include "../installer_system/message_box_closer.h"
#include "../installer_wizard/wizard_session.h"
#include "engine/install_settings.h"
#include "engine/uninstaller_file.h"
#include "setup_fixture.h"
#include "system/wizard_pages.h"
#include "wizard/wizard_ids.h"

namespace workers_test {
namespace {

using installer::Gbk;
using installer::key_exists;
using installer::MessageBoxCloser;
using installer::read_text;
using installer::WizardWindows;

// These must match kProductHeader: the product name names both registry keys, and the GUID is what
// the uninstall case replaces to fake another edition.
const char kProduct[] = "PanecastWizardRun";
const char kVersion[] = "v3.0";
const char kGuid[] = "{2B7C1D0E-5A4F-4E3D-9C2B-1A0F9E8D7C6B}";
// Appears both in kShortcuts and as the folder page's proposed text; `menu_folder()` builds the
// on-disk path from it.
const char kMenuFolder[] = "Panecast Wizard Run";
const char kProductHeader[] =
    "product_name = PanecastWizardRun\n"
    "version = v3.0\n"
    "default_folder = Zelnor\\WizardRun\n"
    "display_name = Panecast\n"
    "main_exe = panecast.exe\n"
    "product_guid = {2B7C1D0E-5A4F-4E3D-9C2B-1A0F9E8D7C6B}\n";
// One program-menu link and one desktop link. `links()` also expects an uninstall link in the menu
// folder, so three links in all.
const char kShortcuts[] =
    "menu_folder = Panecast Wizard Run\n"
    "menu = Panecast | panecast.exe\n"
    "desktop = Panecast Wizard Run | panecast.exe\n";
const std::string kProductKey = std::string("Software\\Zelnor\\") + kProduct;
const std::string kUninstallKey =
    std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kProduct;
// Holds the value named "panecast", counted by `registry_entries()`.
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Used with the common programs, common desktop and program files folders, so the links and the
// proposed folder are the machine-wide ones.
std::string shell_folder(int csidl) {
  char folder[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, csidl, nullptr, 0, folder);
  return folder;
}

// Quoting keeps a scratch path with spaces as one command-line argument.
std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// Paths with code page 936 text in them, as the setup program composes them.
bool file_exists(const std::string& path) {
  // The narrow bytes go straight to the A API, so link names carrying code page 936 text are
  // checked exactly as the setup program wrote them.
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Exact, whole-line match only.
bool contains(const std::vector<std::wstring>& lines, const std::wstring& line) {
  for (const std::wstring& each : lines) {
    if (each == line) return true;
  }
  return false;
}

// `IsWindowEnabled` returns a BOOL, compared with FALSE here rather than cast.
bool enabled(HWND control) { return IsWindowEnabled(control) != FALSE; }

// How many of the installation's registry entries are there, read back through the API.
int registry_entries() {
  // Four entries: product key, uninstall key, the Run value and one file-type class key. A
  // finished install has 4; a full registry cleanup leaves 0.
  return key_exists(HKEY_LOCAL_MACHINE, kProductKey.c_str()) +
         key_exists(HKEY_LOCAL_MACHINE, kUninstallKey.c_str()) +
         read_text(HKEY_LOCAL_MACHINE, kRunKey, "panecast").has_value() +
         key_exists(HKEY_CLASSES_ROOT, "Zelnor_zmv");
}

// A setup program for "PanecastWizardRun" in a scratch folder, with its registry
// entries, shortcuts and program-menu folder cleared before and after.
class WizardRun : public ::testing::Test {
 protected:
  // Clearing first means entries or links left by an interrupted earlier run cannot make an
  // install or removal look right.
  void SetUp() override {
    forget();
    build_product(false);
  }
  void TearDown() override { forget(); }

  // The product with its shortcuts; with the tasks page when asked.
  void build_product(bool tasks_page) {
    // bad?.txt, at index 2, cannot be created, so every install through the wizard meets the
    // Abort/Retry/Ignore question. Tests read files_[0], [1] and [3] by these positions.
    build(std::string(kProductHeader) + kShortcuts,
          {{"panecast.exe", noise(30000, 1)},
           {"lib\\panecast.dll", noise(9000, 2)},
           // A name the file system refuses: the file cannot be created.
           {"bad?.txt", {1, 2}},
           {"doc\\readme.txt", std::vector<uint8_t>(5000, 'r')},
           {"Uninstall.exe", noise(700, 3)}},
          tasks_page);
  }

  // `files_` and `tasks_page_` are stored before building. `walk_to_ready_page` reads
  // `tasks_page_` to know whether that page comes, and the bar check uses `files_.size()`.
  void build(const std::string& description,
             const std::vector<package_builder::PackageFile>& files, bool tasks_page) {
    files_ = files;
    tasks_page_ = tasks_page;
    std::string error;
    ASSERT_TRUE(build_setup(description, files_, built_, error, tasks_page)) << error;
    WriteBytes(setup_path(), built_.setup);
  }

  // Each removal ignores failure, so it is harmless when nothing is there.
  void forget() {
    forget_product(kProduct, "panecast");
    std::error_code ignored;
    fs::remove_all(menu_folder(), ignored);
    DeleteFileA(desktop_link().c_str());
  }

  fs::path setup_path() const { return scratch_.path() / "setup.exe"; }
  std::string dir() const { return dir_.string(); }
  // With an empty relative part this gives the folder plus a trailing backslash, matching the
  // output-folder line.
  std::wstring at(const std::string& relative) const {
    return widen(dir() + "\\" + relative);
  }
  std::string menu_folder() const {
    return shell_folder(CSIDL_COMMON_PROGRAMS) + "\\" + kMenuFolder;
  }
  std::string desktop_link() const {
    return shell_folder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Panecast Wizard Run.lnk";
  }
  // The order is fixed: [0] the program-menu link, [1] the uninstall link (GBK-encoded text then
  // the product name), [2] the desktop link. The tests index into it.
  std::vector<std::string> links() const {
    return {menu_folder() + "\\Panecast.lnk",
            menu_folder() + "\\" + Gbk("卸载  ") + kProduct + ".lnk", desktop_link()};
  }

  // Starts setup.exe and walks its wizard to the ready page: the licence accepted, this
  // test's folder typed in place of the proposed one, the program-menu folder and the
  // icon choices kept, a server address typed when the tasks page is there.
  void walk_to_ready_page(ChildProcess& setup, WizardWindows& wizard, bool menu_page) {
    // The setup program starts with no arguments, as a double-click would.
    setup = ChildProcess(quoted(setup_path()));
    ASSERT_TRUE(setup.started());
    ASSERT_TRUE(wizard.Attach(setup.thread_id(), 30000));
    ASSERT_TRUE(wizard.WaitForKind(installer::kWelcomePage));
    wizard.ClickFrame(installer::kNextButton);

    ASSERT_TRUE(wizard.WaitForKind(installer::kLicensePage));
    // Next stays disabled until the licence is accepted.
    EXPECT_FALSE(enabled(wizard.FrameControl(installer::kNextButton)));
    wizard.ClickPage(installer::kLicenseAccept);
    ASSERT_TRUE(enabled(wizard.FrameControl(installer::kNextButton)));
    wizard.ClickFrame(installer::kNextButton);

    ASSERT_TRUE(wizard.WaitForKind(installer::kFolderPage));
    // The proposed folder is the program files folder plus the header's default_folder.
    EXPECT_EQ(wizard.PageText(installer::kFolderEdit),
              shell_folder(CSIDL_PROGRAM_FILES) + "\\Zelnor\\WizardRun");
    wizard.TypeInto(installer::kFolderEdit, dir().c_str());
    ASSERT_TRUE(enabled(wizard.FrameControl(installer::kNextButton)));
    wizard.ClickFrame(installer::kNextButton);

    // The program-menu page appears only for a package with shortcut tables; the corrupt-stream
    // test builds without them and passes false.
    if (menu_page) {
      ASSERT_TRUE(wizard.WaitForKind(installer::kMenuFolderPage));
      EXPECT_EQ(wizard.PageText(installer::kMenuFolderEdit), kMenuFolder);
      wizard.ClickFrame(installer::kNextButton);
    }
    if (tasks_page_) {
      // Only the desktop group has shortcuts in the package.
      ASSERT_TRUE(wizard.WaitForKind(installer::kTasksPage));
      // Only the desktop box is enabled and checked, since the package has no start menu or quick
      // launch shortcuts.
      const std::pair<int, bool> icon_boxes[] = {{installer::kStartMenuIconCheck, false},
                                                 {installer::kDesktopIconCheck, true},
                                                 {installer::kQuickLaunchIconCheck, false}};
      for (const auto& [box, offered] : icon_boxes) {
        EXPECT_EQ(enabled(wizard.PageControl(box)), offered) << box;
        EXPECT_EQ(SendMessageA(wizard.PageControl(box), BM_GETCHECK, 0, 0),
                  offered ? BST_CHECKED : BST_UNCHECKED)
            << box;
      }
      wizard.TypeInto(installer::kAddressEdit, "10.0.0.8");
      wizard.ClickFrame(installer::kNextButton);
    }
    ASSERT_TRUE(wizard.WaitForKind(installer::kReadyPage));
    // The ready page's summary must show the typed folder, not the proposed one.
    EXPECT_NE(wizard.PageText(installer::kReadySummary).find(dir()), std::string::npos);
  }

  // Installs through every page, answering Ignore for the file that cannot be created;
  // the progress page's lines, read once the finish page shows.
  void install_through_the_wizard(std::vector<std::wstring>& lines) {
    ChildProcess setup;
    WizardWindows wizard;
    // `walk_to_ready_page` fails through ASSERT, which only leaves the helper; this stops the
    // caller too.
    ASSERT_NO_FATAL_FAILURE(walk_to_ready_page(setup, wizard, true));
    {
      // The worker asks from its own thread, over the frame.
      MessageBoxCloser ignore(wizard.frame(), IDIGNORE, 60000);
      // The closer is created before the click because the question appears during the install. It
      // is matched on the frame window, not a thread, as it comes from the worker thread of
      // another process.
      wizard.ClickFrame(installer::kNextButton);
      EXPECT_TRUE(ignore.Seen().found);
    }
    ASSERT_TRUE(wizard.WaitForKind(installer::kFinishPage, 60000));
    lines = wizard.DetailLines();
    const HWND bar = GetDlgItem(wizard.PageOfKind(installer::kProgressPage),
                                installer::kProgressBar);
    // Five package files plus 100, so 105: the skipped file still takes its step.
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), LRESULT(files_.size() + 100));
    wizard.ClickFrame(installer::kNextButton);
    // Next on the finish page closes the wizard, and setup must then exit with code 0.
    EXPECT_EQ(wait_for_exit(setup), 0u);
  }

  // Starts the installed "Uninstall.exe" without arguments and removes the product
  // through its temporary copy's wizard; the copy's progress lines.
  void uninstall_through_the_launcher(bool complete, std::vector<std::wstring>& lines) {
    // The installed uninstaller hands over to a copy in the temporary folder and exits. Comparing
    // the set of copies before and after finds exactly the one it made.
    const std::set<std::string> before = temporary_copies();
    ASSERT_EQ(wait_for_exit(ChildProcess(quoted(dir_ / "Uninstall.exe"))), 0u);
    const std::set<std::string> made = copies_since(before);
    ASSERT_EQ(made.size(), 1u) << "one zz~ copy in the temporary folder";
    const std::string copy = *made.begin();

    WizardWindows wizard;
    ASSERT_TRUE(wizard.AttachToProgram(copy, 30000)) << "the copy shows the uninstall wizard";
    ASSERT_TRUE(wizard.WaitForKind(installer::kUninstallOptionsPage));
    // The options page shows the folder read from the installation.
    EXPECT_EQ(wizard.PageText(installer::kUninstallFolderEdit), dir());
    if (complete) {
      // Complete removal asks for confirmation. The click is posted so the test thread is free to
      // let the closer answer Yes.
      wizard.ClickPage(installer::kCompleteRemovalRadio);
      MessageBoxCloser confirm(wizard.frame(), IDYES);
      wizard.PostClickFrame(installer::kNextButton);
      EXPECT_TRUE(confirm.Seen().found);
    } else {
      wizard.ClickFrame(installer::kNextButton);
    }
    ASSERT_TRUE(wizard.WaitForKind(installer::kFinishPage, 60000));
    lines = wizard.DetailLines();
    wizard.ClickFrame(installer::kNextButton);
    EXPECT_TRUE(wizard.WaitClosed(30000));
    // The copy is removed after its wizard has closed.
    delete_copy(copy);
  }

  ScratchFolder scratch_{"wizard_run"};
  fs::path dir_ = scratch_.path() / "Product";
  std::vector<package_builder::PackageFile> files_;
  BuiltSetup built_;
  bool tasks_page_ = false;
};

TEST_F(WizardRun, InstallsThroughEveryPage) {
  build_product(true);
  // A read-only file from an earlier installation is overwritten.
  fs::create_directories(dir_);
  // A one-byte read-only panecast.exe from an earlier install must be replaced by the package's
  // version (checked below).
  WriteBytes(dir_ / "panecast.exe", {9});
  SetFileAttributesA((dir_ / "panecast.exe").string().c_str(), FILE_ATTRIBUTE_READONLY);

  std::vector<std::wstring> lines;
  ASSERT_NO_FATAL_FAILURE(install_through_the_wizard(lines));

  const std::vector<std::string> made = links();
  // The skip line sits in package order between lib and doc. Uninstall.exe is first copied from
  // the package, then the uninstaller is created at that same path after the links.
  EXPECT_EQ(lines, (std::vector<std::wstring>{
                       L"输出目录：" + at(""),
                       L"复制文件：panecast.exe",
                       L"创建目录：" + at("lib\\"),
                       L"复制文件：panecast.dll",
                       L"已跳过：bad?.txt",
                       L"创建目录：" + at("doc\\"),
                       L"复制文件：readme.txt",
                       L"复制文件：Uninstall.exe",
                       L"创建快捷方式：" + from_936(made[0]),
                       L"创建快捷方式：" + from_936(made[1]),
                       L"创建快捷方式：" + from_936(made[2]),
                       L"创建卸载程序：" + at("Uninstall.exe"),
                       L"写入注册表",
                       // The package carries none of the components: that step fails and
                       // the installation still ends on the finish page.
                       L"注册控件失败！",
                       L"已完成"}));

  EXPECT_EQ(ReadBytes(dir_ / "panecast.exe"), files_[0].content);
  EXPECT_EQ(ReadBytes(dir_ / "lib" / "panecast.dll"), files_[1].content);
  EXPECT_EQ(ReadBytes(dir_ / "doc" / "readme.txt"), files_[3].content);
  for (const std::string& link : made) EXPECT_TRUE(file_exists(link)) << link;
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kProductKey.c_str(), "InstallPath"), dir());
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kProductKey.c_str(), "GUID"), kGuid);
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kUninstallKey.c_str(), "UninstallString"),
            dir() + "\\Uninstall.exe");
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kRunKey, "panecast"), dir() + "\\panecast.exe");

  // The uninstaller is hidden and its log lists every file of the package, the ignored
  // one too, and the links made.
  EXPECT_TRUE(hidden(dir_ / "Uninstall.exe"));
  // The log is read back from the installed uninstaller at the package offset, into fresh settings
  // that hold only the folder.
  installer::InstallSettings logged;
  std::strcpy(logged.install_dir, dir().c_str());
  ASSERT_TRUE(installer::read_uninstall_log_at(built_.package_offset(), logged));
  // All five files are listed, including bad?.txt, which the next check shows was never written.
  ASSERT_EQ(logged.installed_files.size(), files_.size());
  for (size_t i = 0; i < files_.size(); ++i) {
    EXPECT_EQ(logged.installed_files[i].name, files_[i].name);
  }
  EXPECT_FALSE(fs::exists(dir_ / "bad?.txt"));
  ASSERT_EQ(logged.menu_links.size(), 2u);
  EXPECT_STREQ(logged.menu_links[1].path, made[1].c_str());
  EXPECT_EQ(logged.programs_dir, menu_folder());
  ASSERT_EQ(logged.desktop_links.size(), 1u);
  EXPECT_STREQ(logged.desktop_links[0].path, made[2].c_str());
}

TEST_F(WizardRun, UninstallerRemovesWhatWasChosen) {
  struct Case {
    const char* name;
    bool complete;
    bool other_edition_in_registry;  // the product key names another GUID
  };
  const Case cases[] = {
      {"partial removal", false, false},
      {"complete removal", true, false},
      {"partial removal, registry owned by another edition", false, true},
  };
  // Each case installs afresh, because the previous case ends by deleting the folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::wstring> lines;
    ASSERT_NO_FATAL_FAILURE(install_through_the_wizard(lines));
    // A file the user made, read-only, beside the installed ones.
    const fs::path user_file = dir_ / "lib" / "notes.txt";
    WriteBytes(user_file, {4, 5, 6});
    SetFileAttributesA(user_file.string().c_str(), FILE_ATTRIBUTE_READONLY);
    // Replacing the GUID makes the product key look like another edition's. The removal must then
    // leave all four entries.
    if (c.other_edition_in_registry) {
      HKEY key = nullptr;
      ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey.c_str(), 0, KEY_SET_VALUE, &key),
                ERROR_SUCCESS);
      const char other[] = "{00000000-0000-0000-0000-000000000001}";
      RegSetValueExA(key, "GUID", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
      RegCloseKey(key);
    }
    ASSERT_EQ(registry_entries(), 4);

    ASSERT_NO_FATAL_FAILURE(uninstall_through_the_launcher(c.complete, lines));

    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), L"已完成");
    for (const std::string& link : links()) {
      EXPECT_FALSE(file_exists(link)) << link;
      // Each link's delete line uses the name widened from code page 936, as the copy's page
      // prints it.
      EXPECT_TRUE(contains(lines, L"删除文件：" + from_936(link))) << link;
    }
    EXPECT_FALSE(fs::exists(menu_folder())) << "the emptied program-menu folder goes";
    EXPECT_FALSE(fs::exists(dir_ / "Uninstall.exe"));
    EXPECT_FALSE(fs::exists(dir_ / "panecast.exe"));
    EXPECT_FALSE(fs::exists(dir_ / "doc"));
    if (c.complete) {
      EXPECT_FALSE(fs::exists(dir_)) << "the user's read-only file goes too";
      EXPECT_TRUE(contains(lines, L"删除文件：" + at("lib\\notes.txt")));
      EXPECT_TRUE(contains(lines, L"移除目录：" + widen(dir())));
    } else {
      EXPECT_EQ(ReadBytes(user_file), (std::vector<uint8_t>{4, 5, 6}));
      EXPECT_TRUE(GetFileAttributesA(user_file.string().c_str()) & FILE_ATTRIBUTE_READONLY)
          << "kept as the user left it";
      EXPECT_FALSE(fs::exists(dir_ / "lib" / "panecast.dll"));
      EXPECT_TRUE(contains(lines, L"删除文件：" + at("lib\\panecast.dll")));
    }
    if (c.other_edition_in_registry) {
      EXPECT_EQ(registry_entries(), 4) << "another edition's entries stay";
      EXPECT_FALSE(contains(lines, L"清除注册表"));
    } else {
      EXPECT_EQ(registry_entries(), 0);
      // When the registry is cleaned, its line comes just before the final line.
      EXPECT_EQ(lines[lines.size() - 2], L"清除注册表");
    }
    forget();
    std::error_code ignored;
    // Attributes are cleared first so a read-only file left by partial removal cannot stop
    // `remove_all`.
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(dir_, ignored);
  }
}

TEST_F(WizardRun, StartThatStopsBeforeTheWizardChangesNothing) {
  struct Case {
    const char* name;
    bool truncate_package;
    const char* earlier_version;  // of the same product in the registry; null: none
    int answer;
    const wchar_t* text_start;
  };
  const Case cases[] = {
      {"package cut inside its header", true, nullptr, IDOK, L"程序初始化失败！"},
      {"newer version installed, continuing declined", false, "v9.0", IDCANCEL,
       L"系统检测到您机器上安装过一个比较新的版本"},
  };
  const std::string proposed = shell_folder(CSIDL_PROGRAM_FILES) + "\\Zelnor\\WizardRun";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forget();
    std::vector<uint8_t> setup = built_.setup;
    // Cuts the file 500 bytes into the package, inside its header, so start-up fails before any
    // wizard page.
    if (c.truncate_package) setup.resize(built_.package_offset() + 500);
    WriteBytes(setup_path(), setup);
    if (c.earlier_version) {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey.c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      // A newer version of the same product, same GUID, at this test's folder. Cancel on the
      // question must end the run.
      const std::pair<const char*, std::string> values[] = {
          {"InstallPath", dir()}, {"Version", c.earlier_version}, {"GUID", kGuid}};
      for (const auto& [name, data] : values) {
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       DWORD(data.size() + 1));
      }
      RegCloseKey(key);
    }

    const ChildProcess setup_run(quoted(setup_path()));
    ASSERT_TRUE(setup_run.started());
    // The closer watches the setup's main thread, where the start-up box appears.
    MessageBoxCloser closer(setup_run.thread_id(), c.answer, 30000);
    const installer::SeenMessageBox& seen = closer.Seen();
    EXPECT_EQ(wait_for_exit(setup_run), 0u);
    ASSERT_TRUE(seen.found);
    // `rfind` at position 0 checks that the text starts with the expected words.
    EXPECT_EQ(from_936(seen.text).rfind(c.text_start, 0), 0u) << from_936(seen.text);
    // Neither the test's folder nor the proposed one may have been created.
    EXPECT_FALSE(fs::exists(dir_));
    EXPECT_FALSE(fs::exists(proposed));
    EXPECT_FALSE(file_exists(desktop_link()));
  }
}

// Three files and no shortcuts; the flipped byte sits in the second file's stream, so the first is
// written and the second fails.
TEST_F(WizardRun, CorruptStreamStopsTheInstallationWithOnlyCancelLeft) {
  // No shortcut tables, so that the records sit where stream_offset looks, and the
  // program-menu page is left out.
  build(kProductHeader,
        {{"panecast.exe", noise(3000, 1)},
         {"lib\\panecast.dll", noise(9000, 2)},
         {"Uninstall.exe", noise(700, 3)}},
        false);
  built_.setup[stream_offset(built_, 1) + 40] ^= 0xFF;
  WriteBytes(setup_path(), built_.setup);

  ChildProcess setup;
  WizardWindows wizard;
  ASSERT_NO_FATAL_FAILURE(walk_to_ready_page(setup, wizard, false));
  {
    MessageBoxCloser failed(wizard.frame(), IDOK, 60000);
    wizard.ClickFrame(installer::kNextButton);
    ASSERT_TRUE(failed.Seen().found);
    EXPECT_NE(from_936(failed.Seen().text).find(L"解压缩失败"), std::wstring::npos);
  }
  const HWND cancel = wizard.FrameControl(installer::kCancelButton);
  // Polls for up to 3000 × 10 ms = 30 s for Cancel to become enabled after the failure.
  for (int tries = 0; tries < 3000 && !enabled(cancel); ++tries) Sleep(10);
  ASSERT_TRUE(enabled(cancel));
  // The wizard stays on the progress page with Next and Back disabled, so Cancel is the only way
  // out.
  EXPECT_EQ(wizard.Kind(), installer::kProgressPage);
  EXPECT_FALSE(enabled(wizard.FrameControl(installer::kNextButton)));
  EXPECT_FALSE(enabled(wizard.FrameControl(installer::kBackButton)));
  const std::vector<std::wstring> lines = wizard.DetailLines();
  ASSERT_FALSE(lines.empty());
  // The failure line names the second file, the one whose stream was damaged.
  EXPECT_EQ(lines.back(), L"无法创建：" + at("lib\\panecast.dll"));

  // The first file stays, and the uninstaller and registry steps never ran, so no entries exist.
  EXPECT_TRUE(fs::exists(dir_ / "panecast.exe")) << "nothing already written is undone";
  EXPECT_FALSE(fs::exists(dir_ / "lib" / "panecast.dll"));
  EXPECT_FALSE(fs::exists(dir_ / "Uninstall.exe"));
  EXPECT_EQ(registry_entries(), 0);

  // Cancel still asks before leaving.
  MessageBoxCloser quit(wizard.frame(), IDYES);
  // Cancel is posted so the quit question can be answered Yes while the click is still pending;
  // the setup must then exit with code 0.
  wizard.PostClickFrame(installer::kCancelButton);
  EXPECT_TRUE(quit.Seen().found);
  EXPECT_EQ(wait_for_exit(setup), 0u);
}

}  // namespace
}  // namespace workers_test
