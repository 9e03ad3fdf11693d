// The pages' controls and validation, driven through the real wizard under Wine.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/install_settings.h"
#include "engine/package_reader.h"
#include "engine/stub_config.h"
#include "message_box_closer.h"
#include "system/wizard_pages.h"
#include "wizard/wizard_ids.h"
#include "wizard_session.h"

namespace installer {
namespace {

// Opens the wizard on the page of `kind` (every page before it exists and has a usable
// Next; the licence gets accepted on the way).
void GoTo(WizardSession& session, int kind) {
  for (int step = 0; step < 8 && session.Kind() != kind; ++step) {
    if (session.Kind() == kLicensePage) session.ClickPage(kLicenseAccept);
    session.ClickFrame(kNextButton);
  }
  ASSERT_EQ(session.Kind(), kind);
}

bool NextEnabled(const WizardSession& session) {
  return IsWindowEnabled(session.FrameControl(kNextButton));
}

// Posts a click on `control` and waits until `clicked` reports its effect. The wizard's
// thread takes posted messages in order, so a message box's answer posted before has been
// handled by then, and the handler that showed the box has returned: a check that the
// wizard stayed on its page is final.
void PostClickAndWait(HWND control, bool (*clicked)()) {
  PostMessageA(control, BM_CLICK, 0, 0);
  for (int waited = 0; !clicked() && waited < 10000; waited += 10) Sleep(10);
  ASSERT_TRUE(clicked()) << "the click was not handled";
}

TEST(LicensePage, NextFollowsTheAcceptChoiceAndKeepsIt) {
  PrepareInstall({1, 2, 3, 6, 8, 9});
  ReportingWorker worker;
  worker.Release();
  WizardSession session(worker.worker());
  GoTo(session, kLicensePage);
  EXPECT_EQ(IsDlgButtonChecked(session.Page(), kLicenseDecline), BST_CHECKED);
  EXPECT_FALSE(NextEnabled(session));
  EXPECT_EQ(session.PageText(kLicenseEdit), Gbk("许可协议\r\n第一条 ……\r\n第二条 ……"));
  char next_text[40];
  GetWindowTextA(session.FrameControl(kNextButton), next_text, sizeof next_text);
  EXPECT_EQ(std::string(next_text), Gbk("我同意(&I)"));
  EXPECT_TRUE(IsWindowVisible(session.FrameControl(kBrandLabel)));

  session.ClickPage(kLicenseAccept);
  EXPECT_TRUE(NextEnabled(session));
  session.ClickPage(kLicenseDecline);
  EXPECT_FALSE(NextEnabled(session));
  session.ClickPage(kLicenseAccept);
  session.ClickFrame(kNextButton);
  session.ClickFrame(kBackButton);
  ASSERT_EQ(session.Kind(), kLicensePage);
  EXPECT_EQ(IsDlgButtonChecked(session.Page(), kLicenseAccept), BST_CHECKED);
  EXPECT_TRUE(NextEnabled(session));
}

struct PathCase {
  const char* path;
  bool next;
  bool shows_free_space;
};

TEST(FolderPage, PathEditsEnableNextOnlyForAFolderBelowARoot) {
  PrepareInstall({1, 2, 3, 6, 8, 9});
  ReportingWorker worker;
  worker.Release();
  WizardSession session(worker.worker());
  GoTo(session, kFolderPage);
  EXPECT_TRUE(NextEnabled(session));  // the proposed folder
  EXPECT_EQ(session.PageText(kRequiredSpaceLine), Gbk("所需空间：1.0KB"));
  const PathCase cases[] = {
      {"C:\\", false, true},            // a bare root: free space shown, refused
      {"C:\\\\Tools", false, true},     // doubled backslash after the root
      {"C:\\Tools", true, true},
      {"C:\\Tools\\", true, true},
      {"", false, false},
      {"Tools", false, false},          // no root at all
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    session.TypeInto(kFolderEdit, c.path);
    EXPECT_EQ(NextEnabled(session), c.next);
    EXPECT_STREQ(install_settings().install_dir, c.path);
    EXPECT_EQ(session.PageText(1027).rfind(Gbk("剩余空间："), 0) == 0, c.shows_free_space);
  }
}

TEST(FolderPage, PathOfTheLimitWarnsAndKeepsNextDisabled) {
  PrepareInstall({3, 6, 8, 9});
  ReportingWorker worker;
  worker.Release();
  WizardSession session(worker.worker());
  ASSERT_EQ(session.Kind(), kFolderPage);
  // 258 characters, all of them bytes of code page 936: the folders below would pass
  // the system's path limit.
  const std::string long_path = "C:\\" + std::string(255, 'a');
  MessageBoxCloser closer(session.thread_id(), IDOK);
  session.TypeInto(kFolderEdit, long_path.c_str());
  const SeenMessageBox& seen = closer.Seen();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.caption, Gbk("警告！"));
  EXPECT_EQ(seen.text, Gbk("安装路径超出了最大长度！\n\n系统将无法创建文件夹，请重新输入。"));
  EXPECT_FALSE(NextEnabled(session));

  // 130 Chinese characters are 260 bytes: too long for the install folder though the
  // edit takes them; refused whole rather than cut to another folder.
  std::string chinese_path = "C:\\";
  for (int i = 0; i < 129; ++i) chinese_path += Gbk("会");
  MessageBoxCloser second(session.thread_id(), IDOK);
  session.TypeInto(kFolderEdit, chinese_path.c_str());
  EXPECT_TRUE(second.Seen().found);
  EXPECT_FALSE(NextEnabled(session));
  EXPECT_STREQ(install_settings().install_dir, "");
}

struct BrowseSearch {
  HWND frame;
  HWND found;
};

BOOL CALLBACK FindOtherDialog(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<BrowseSearch*>(context);
  char class_name[16];
  if (window != search->frame && IsWindowVisible(window) &&
      GetClassNameA(window, class_name, sizeof class_name) &&
      lstrcmpA(class_name, "#32770") == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The folder-browse dialog of the wizard's thread: its one dialog besides the frame.
HWND FindBrowseDialog(const WizardSession& session) {
  BrowseSearch search{session.frame(), nullptr};
  for (int waited = 0; !search.found && waited < 10000; waited += 20) {
    EnumThreadWindows(session.thread_id(), FindOtherDialog, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(20);
  }
  return search.found;
}

TEST(FolderPage, BrowseOffersOnlyFileSystemFoldersAndPutsTheChoiceInTheEdit) {
  CreateDirectoryA("C:\\Tools", nullptr);
  PrepareInstall({3, 6, 8, 9});
  ReportingWorker worker;
  worker.Release();
  WizardSession session(worker.worker());
  ASSERT_EQ(session.Kind(), kFolderPage);

  PostMessageA(session.PageControl(kBrowseButton), BM_CLICK, 0, 0);
  HWND browse = FindBrowseDialog(session);
  ASSERT_TRUE(browse);
  // "My Computer" has no file-system path: OK stays off.
  LPITEMIDLIST computer = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
  SendMessageA(browse, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(computer));
  CoTaskMemFree(computer);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(browse, IDOK)));
  SendMessageA(browse, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>("C:\\Tools"));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(browse, IDOK)));
  PostMessageA(browse, WM_COMMAND, IDOK, 0);
  for (int waited = 0; session.PageText(kFolderEdit) != "C:\\Tools" && waited < 5000; waited += 20) {
    Sleep(20);
  }
  EXPECT_EQ(session.PageText(kFolderEdit), "C:\\Tools");  // no product folder appended
  EXPECT_STREQ(install_settings().install_dir, "C:\\Tools");
  EXPECT_TRUE(NextEnabled(session));

  // Cancel puts the folder chosen so far back.
  PostMessageA(session.PageControl(kBrowseButton), BM_CLICK, 0, 0);
  browse = FindBrowseDialog(session);
  ASSERT_TRUE(browse);
  PostMessageA(browse, WM_COMMAND, IDCANCEL, 0);
  for (int waited = 0; IsWindow(browse) && waited < 5000; waited += 20) Sleep(20);
  EXPECT_EQ(session.PageText(kFolderEdit), "C:\\Tools");
}

TEST(MenuFolderPage, NameFollowsTheListAndTheListFillsTheName) {
  MenuFolderList& folders = programs_subfolders();
  if (!folders.first()) {
    for (const char* name : {"Accessories", "Games", "Zelnor Tools", "Gadgets"}) folders.Append(name);
  }
  PrepareInstall({4, 6, 8, 9});
  ReportingWorker worker;
  worker.Release();
  WizardSession session(worker.worker());
  ASSERT_EQ(session.Kind(), kMenuFolderPage);
  const HWND list = session.PageControl(kMenuFolderList);
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 4);
  char text[64];
  SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Gadgets");  // the list is sorted

  session.TypeInto(kMenuFolderEdit, "ga");  // case-insensitive prefix of the first match
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  session.TypeInto(kMenuFolderEdit, "gam");
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  session.TypeInto(kMenuFolderEdit, "My Folder");
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_STREQ(install_settings().menu_folder, "My Folder");

  // Picking an entry, as the list reports a click.
  SendMessageA(list, LB_SETCURSEL, 3, 0);
  SendMessageA(session.Page(), WM_COMMAND, MAKEWPARAM(kMenuFolderList, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(session.PageText(kMenuFolderEdit), "Zelnor Tools");
  EXPECT_STREQ(install_settings().menu_folder, "Zelnor Tools");
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);

  // A name past the field is refused with the warning; the earlier name stays.
  MessageBoxCloser closer(session.thread_id(), IDOK);
  std::string long_name;
  for (int i = 0; i < 20; ++i) long_name += Gbk("会");
  session.TypeInto(kMenuFolderEdit, long_name.c_str());
  const SeenMessageBox& seen = closer.Seen();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text, Gbk("程序快捷方式文件夹名只能在40个字符以内！"));
  EXPECT_STREQ(install_settings().menu_folder, "Zelnor Tools");
  EXPECT_EQ(session.PageText(kMenuFolderEdit), "Zelnor Tools");
}

TEST(TasksPage, EmptyGroupsAreOffNoAddressStays) {
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_INTERNET_CLASSES};
  InitCommonControlsEx(&classes);
  PrepareInstall({5, 6, 8, 9});
  stub_config.show_server_page = 1;
  ReportingWorker worker;
  worker.Release();
  WizardSession session(worker.worker());
  ASSERT_EQ(session.Kind(), kTasksPage);
  const HWND page = session.Page();
  EXPECT_EQ(IsDlgButtonChecked(page, kStartMenuIconCheck), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, kDesktopIconCheck), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, kQuickLaunchIconCheck), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kQuickLaunchIconCheck)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, kAddressEdit)));

  // The empty address keeps the wizard here; the desktop-icon box, clicked after the
  // error is answered, shows when the click that met it is over.
  {
    MessageBoxCloser closer(session.thread_id(), IDOK);
    session.PostClickFrame(kNextButton);
    const SeenMessageBox& seen = closer.Seen();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption, Gbk("错误！"));
    EXPECT_EQ(seen.text, Gbk("IP地址输入有误！"));
  }
  PostClickAndWait(GetDlgItem(page, kDesktopIconCheck),
                   [] { return !install_settings().want_desktop_icon; });
  EXPECT_EQ(session.Kind(), kTasksPage);
  session.TypeInto(kAddressEdit, "meeting.example");  // no syntax check
  session.ClickFrame(kNextButton);
  EXPECT_EQ(session.Kind(), kReadyPage);
  EXPECT_STREQ(install_settings().server_address, "meeting.example");
  stub_config.show_server_page = 0;
}

struct SummaryCase {
  const char* name;
  bool start_menu, desktop, quick_launch;
  const char* summary;
};

TEST(ReadyPage, SummaryListsOnlyTheChosenIconGroups) {
  const SummaryCase cases[] = {
      {"two groups", true, false, true,
       "安装目录：\r\n    C:\\Program Files\\Zelnor\\Meeting\r\n\r\n“程序”菜单文件夹：\r\n    "
       "Zelnor 会议\r\n\r\n附加任务：\r\n    创建开始菜单图标\r\n    创建快速启动栏图标\r\n"},
      {"no group", false, false, false,
       "安装目录：\r\n    C:\\Program Files\\Zelnor\\Meeting\r\n\r\n“程序”菜单文件夹：\r\n    "
       "Zelnor 会议"},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareInstall({5, 6, 8, 9});
    InstallSettings& s = install_settings();
    s.want_start_menu_icon = c.start_menu;
    s.want_desktop_icon = c.desktop;
    s.want_quick_launch_icon = c.quick_launch;
    ReportingWorker worker;
    worker.Release();
    WizardSession session(worker.worker());
    session.ClickFrame(kNextButton);
    ASSERT_EQ(session.Kind(), kReadyPage);
    EXPECT_EQ(session.PageText(kReadySummary), Gbk(c.summary));
  }
}

TEST(ReadyPage, SummaryIsRebuiltOnEveryEntry) {
  PrepareInstall({4, 6, 8, 9});
  ReportingWorker worker;
  worker.Release();
  WizardSession session(worker.worker());
  session.TypeInto(kMenuFolderEdit, "First");
  session.ClickFrame(kNextButton);
  EXPECT_NE(session.PageText(kReadySummary).find("First"), std::string::npos);
  session.ClickFrame(kBackButton);
  session.TypeInto(kMenuFolderEdit, "Second");
  session.ClickFrame(kNextButton);
  const std::string summary = session.PageText(kReadySummary);
  EXPECT_NE(summary.find("Second"), std::string::npos);
  EXPECT_EQ(summary.find("First"), std::string::npos);
}

TEST(UninstallOptionsPage, CompleteRemovalAsksAndNoStays) {
  PrepareUninstall("C:\\Program Files\\Zelnor\\Meeting");
  ReportingWorker worker;
  worker.Release();
  WizardSession session(worker.worker());
  ASSERT_EQ(session.Kind(), kUninstallOptionsPage);
  EXPECT_EQ(IsDlgButtonChecked(session.Page(), kPartialRemovalRadio), BST_CHECKED);
  EXPECT_EQ(session.PageText(kUninstallFolderEdit), "C:\\Program Files\\Zelnor\\Meeting");
  EXPECT_EQ(session.PageText(kRemovalDescription),
            Gbk("部分删除模式：仅删除软件的程序部分，将保留用户生成的有用文件。"));
  const HWND partial = session.PageControl(kPartialRemovalRadio);
  session.ClickPage(kCompleteRemovalRadio);
  EXPECT_TRUE(install_settings().complete_removal);
  EXPECT_EQ(session.PageText(kRemovalDescription),
            Gbk("完全删除模式：将删除文件夹中所有文件，删除后无法恢复！"));

  {
    MessageBoxCloser closer(session.thread_id(), IDNO);
    session.PostClickFrame(kNextButton);
    const SeenMessageBox& seen = closer.Seen();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption, Gbk("警告！"));
    EXPECT_EQ(seen.text, Gbk("确定要卸载 会议 3.0 吗？\n\n这将删除文件夹中所有文件，若有重要文件，"
                             "建议先备份。\n\n选 “是” 将开始卸载。"));
    EXPECT_EQ(seen.default_button, IDNO);
  }
  // No keeps the wizard here: the partial-removal choice, clicked after the answer, shows
  // when the click that asked is over.
  PostClickAndWait(partial, [] { return !install_settings().complete_removal; });
  EXPECT_EQ(session.Kind(), kUninstallOptionsPage);

  // Partial removal asks nothing.
  MessageBoxCloser closer(session.thread_id(), IDYES, 500);
  session.ClickFrame(kNextButton);
  EXPECT_FALSE(closer.Seen().found);
  EXPECT_TRUE(session.WaitForKind(kFinishPage));
}

}  // namespace
}  // namespace installer
