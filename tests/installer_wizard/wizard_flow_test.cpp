// The wizard's page flow, driven through the real frame under Wine: which pages a run
// shows, where Back goes, Cancel in both modes, the progress page while the worker
// runs, and the splash window.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "engine/install_settings.h"
#include "message_box_closer.h"
#include "system/wizard_pages.h"
#include "wizard/wizard_header.h"
#include "wizard/wizard_ids.h"
#include "wizard_session.h"

namespace installer {
namespace {

// Each case sets the page flags and the menu-folder choice before the wizard opens, and lists the
// page kinds Next must show in order. In every case `enabled` and `shown` hold the same pages, so
// the walk must show exactly the enabled pages, skipping none and adding none.
struct FlowCase {
  const char* name;
  std::vector<int> enabled;  // page flags as the previous-install check leaves them
  bool want_menu_folder;
  std::vector<int> shown;    // pages a walk with Next shows
};

TEST(WizardFlow, NextVisitsExactlyThePagesOfTheRun) {
  const FlowCase cases[] = {
      {"fresh install", {1, 2, 3, 4, 6, 8, 9}, true, {1, 2, 3, 4, 6, 8, 9}},
      {"upgrade: no folder page", {1, 2, 4, 6, 8, 9}, true, {1, 2, 4, 6, 8, 9}},
      {"no program-menu shortcuts", {1, 2, 3, 6, 8, 9}, false, {1, 2, 3, 6, 8, 9}},
      {"uninstall", {7, 8, 9}, false, {7, 8, 9}},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // PrepareInstall is called with no pages, and the flags are then set one by one from the case.
    PrepareInstall({});
    for (int kind : c.enabled) wizard_pages().enabled[kind] = true;
    install_settings().want_menu_folder = c.want_menu_folder;
    // The mode is taken from the first enabled page, so only a case whose list starts with the
    // uninstall options page runs as an uninstall.
    install_settings().is_uninstall = c.enabled.front() == kUninstallOptionsPage;
    // Unlike the other tests, the worker is not released here; WalkWithNext is given the worker
    // along with the session.
    ReportingWorker worker;
    WizardSession session(worker.worker());
    ASSERT_TRUE(session.frame());
    EXPECT_EQ(WalkWithNext(session, worker), c.shown);
    ASSERT_TRUE(session.WaitEnded());
    EXPECT_EQ(session.result(), WizardResult::kFinished);
  }
}

// Each case walks with Next until `from` shows, presses Back once and expects `back_to`, the
// nearest earlier page whose flag is set.
struct BackCase {
  const char* name;
  std::vector<int> enabled;
  int from;
  int back_to;
};

TEST(WizardFlow, BackGoesToThePreviousPageThatExists) {
  const BackCase cases[] = {
      {"upgrade: menu folder back to licence", {1, 2, 4, 6, 8, 9}, kMenuFolderPage, kLicensePage},
      {"upgrade: ready back to menu folder", {1, 2, 4, 6, 8, 9}, kReadyPage, kMenuFolderPage},
      {"upgrade without menu: ready back to licence", {1, 2, 6, 8, 9}, kReadyPage, kLicensePage},
      {"fresh: menu folder back to folder", {1, 2, 3, 4, 6, 8, 9}, kMenuFolderPage, kFolderPage},
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareInstall({});
    for (int kind : c.enabled) wizard_pages().enabled[kind] = true;
    ReportingWorker worker;
    worker.Release();
    WizardSession session(worker.worker());
    ASSERT_TRUE(session.frame());
    // The walk is capped at eight steps, so a page that never comes fails at the ASSERT below
    // instead of looping forever. The accept choice is clicked on the licence page because Next
    // stays disabled there until it is chosen.
    for (int step = 0; step < 8 && session.Kind() != c.from; ++step) {
      if (session.Kind() == kLicensePage) session.ClickPage(kLicenseAccept);
      session.ClickFrame(kNextButton);
    }
    ASSERT_EQ(session.Kind(), c.from);
    session.ClickFrame(kBackButton);
    EXPECT_EQ(session.Kind(), c.back_to);
    // Back and Next again come back to the same page with the choices kept.
    session.ClickFrame(kNextButton);
    EXPECT_EQ(session.Kind(), c.from);
  }
}

// Three Cancel routes are checked: the button, Escape and the system close command. Each must
// raise the same Yes/No question. No keeps the wizard on the licence page, and only the last
// route, answered Yes, ends it as cancelled.
TEST(WizardFlow, InstallCancelAsksAndNoStays) {
  PrepareInstall({1, 2, 3, 4, 6, 8, 9});
  ReportingWorker worker;
  worker.Release();
  WizardSession session(worker.worker());
  ASSERT_TRUE(session.frame());
  session.ClickFrame(kNextButton);
  ASSERT_EQ(session.Kind(), kLicensePage);
  {
    // The closer is armed before the click, and the click is posted rather than sent. The question
    // box runs inside the wizard's thread until it is answered, so a sent click would not return
    // here while the box is open.
    MessageBoxCloser closer(session.thread_id(), IDNO);
    session.PostClickFrame(kCancelButton);
    const SeenMessageBox& seen = closer.Seen();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption, Gbk("提示！"));
    EXPECT_EQ(seen.text, Gbk("您确实要退出 会议 3.0 安装程序？"));
    EXPECT_EQ(seen.buttons, (std::vector<int>{IDYES, IDNO}));
    // No is the default button, so pressing Enter on the question keeps the installation going.
    EXPECT_EQ(seen.default_button, IDNO);
  }
  // This 300 ms wait must time out, which shows that the No answer did not end the wizard.
  EXPECT_FALSE(session.WaitEnded(300));
  EXPECT_EQ(session.Kind(), kLicensePage);
  {
    // Escape is a Cancel too (the progress-page test relies on it reaching the frame).
    MessageBoxCloser closer(session.thread_id(), IDNO);
    PostMessageA(session.frame(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(closer.Seen().found);
  }
  EXPECT_FALSE(session.WaitEnded(300));
  // The close command is a Cancel too; Yes ends the wizard.
  MessageBoxCloser closer(session.thread_id(), IDYES);
  PostMessageA(session.frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(closer.Seen().found);
  ASSERT_TRUE(session.WaitEnded());
  EXPECT_EQ(session.result(), WizardResult::kCancelled);
}

// Cancelling an uninstall must end the wizard at once with no question; the closer waits only 500
// ms and must see nothing. The uninstaller file created here must afterwards carry the hidden
// attribute.
TEST(WizardFlow, UninstallCancelAsksNothingAndHidesTheUninstallerAgain) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  lstrcatA(folder, "wizard_cancel_test");
  CreateDirectoryA(folder, nullptr);
  const std::string uninstaller = std::string(folder) + "\\Uninstall.exe";
  // The file is created empty with normal attributes, so a hidden attribute found later can only
  // have been set by the wizard.
  HANDLE file = CreateFileA(uninstaller.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  PrepareUninstall(folder);
  ReportingWorker worker;
  WizardSession session(worker.worker());
  ASSERT_TRUE(session.frame());
  ASSERT_EQ(session.Kind(), kUninstallOptionsPage);
  char caption[200];
  GetWindowTextA(session.frame(), caption, sizeof caption);
  EXPECT_EQ(std::string(caption), Gbk("会议 3.0 解除安装"));
  // On the first uninstall page the Back button is hidden, not merely disabled.
  EXPECT_FALSE(IsWindowVisible(session.FrameControl(kBackButton)));

  MessageBoxCloser closer(session.thread_id(), IDYES, 500);
  session.PostClickFrame(kCancelButton);
  ASSERT_TRUE(session.WaitEnded());
  EXPECT_FALSE(closer.Seen().found);
  EXPECT_EQ(session.result(), WizardResult::kCancelled);
  const DWORD attributes = GetFileAttributesA(uninstaller.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  // This clean-up runs only if every ASSERT above passed; a failed one returns early and leaves
  // the file and folder in the temp directory.
  SetFileAttributesA(uninstaller.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(uninstaller.c_str());
  RemoveDirectoryA(folder);
}

// Until worker.Release() the test treats the worker as still writing. During that time all three
// frame buttons must be disabled, and both Escape and the close command must be ignored.
TEST(WizardFlow, ProgressPageCannotBeLeftWhileTheWorkerWrites) {
  PrepareInstall({1, 2, 3, 4, 6, 8, 9});
  ReportingWorker worker;
  WizardSession session(worker.worker());
  ASSERT_TRUE(session.frame());
  for (int step = 0; step < 8 && session.Kind() != kProgressPage; ++step) {
    if (session.Kind() == kLicensePage) session.ClickPage(kLicenseAccept);
    session.ClickFrame(kNextButton);
  }
  ASSERT_EQ(session.Kind(), kProgressPage);
  // The test waits for the worker's report before checking the list count and the status line.
  ASSERT_TRUE(worker.WaitReported());
  for (int id : {kBackButton, kNextButton, kCancelButton}) {
    EXPECT_FALSE(IsWindowEnabled(session.FrameControl(id))) << id;
  }
  EXPECT_EQ(std::string(wizard_header().title), Gbk("正在安装"));
  // Escape and the close box reach the frame as Cancel; while the worker writes they
  // neither ask nor end the wizard.
  MessageBoxCloser closer(session.thread_id(), IDYES, 1000);
  PostMessageA(session.frame(), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(session.frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(closer.Seen().found);
  EXPECT_FALSE(session.ended());

  // The details button gives way to the worker's list.
  session.ClickPage(kDetailsButton);
  EXPECT_FALSE(IsWindowVisible(session.PageControl(kDetailsButton)));
  EXPECT_TRUE(IsWindowVisible(session.PageControl(kDetailsList)));
  EXPECT_EQ(SendMessageA(session.PageControl(kDetailsList), LB_GETCOUNT, 0, 0),
            ReportingWorker::kDetailLines);
  EXPECT_EQ(session.PageText(kStatusLine), "line 2");

  worker.Release();
  ASSERT_TRUE(session.WaitForKind(kFinishPage));
  EXPECT_EQ(std::string(wizard_header().title), Gbk("完成 会议 3.0 安装向导"));
  EXPECT_TRUE(IsWindowEnabled(session.FrameControl(kNextButton)));
  // On the finish page only Next remains enabled.
  EXPECT_FALSE(IsWindowEnabled(session.FrameControl(kBackButton)));
  EXPECT_FALSE(IsWindowEnabled(session.FrameControl(kCancelButton)));
  session.ClickFrame(kNextButton);
  ASSERT_TRUE(session.WaitEnded());
  EXPECT_EQ(session.result(), WizardResult::kFinished);
}

// In each mode the worker is constructed with false and treated as failing. The test polls for up
// to 5 seconds, in 10 ms steps, until Cancel becomes the only enabled frame button. Only the
// install mode asks before ending. That is why the closer waits 10 seconds there, and only 500 ms
// for uninstall, where no box may appear.
TEST(WizardFlow, FailedWorkerLeavesOnlyCancel) {
  struct ModeCase {
    bool uninstall;
    const char* title;
    bool asks;
  } const cases[] = {{false, "安装已中止", true}, {true, "解除安装已中止", false}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.uninstall) PrepareUninstall("C:\\NoSuchFolder"); else PrepareInstall({6, 8, 9});
    ReportingWorker worker(false);
    worker.Release();
    WizardSession session(worker.worker());
    ASSERT_TRUE(session.frame());
    // In both modes a single Next from the first page must land on the progress page.
    session.ClickFrame(kNextButton);
    ASSERT_EQ(session.Kind(), kProgressPage);
    for (int waited = 0; !IsWindowEnabled(session.FrameControl(kCancelButton)) && waited < 5000;
         waited += 10) {
      Sleep(10);
    }
    EXPECT_TRUE(IsWindowEnabled(session.FrameControl(kCancelButton)));
    EXPECT_FALSE(IsWindowEnabled(session.FrameControl(kNextButton)));
    EXPECT_EQ(std::string(wizard_header().title), Gbk(c.title));
    EXPECT_EQ(session.Kind(), kProgressPage);
    MessageBoxCloser closer(session.thread_id(), IDYES, c.asks ? 10000 : 500);
    session.PostClickFrame(kCancelButton);
    EXPECT_EQ(closer.Seen().found, c.asks);
    ASSERT_TRUE(session.WaitEnded());
    EXPECT_EQ(session.result(), WizardResult::kCancelled);
  }
}

// Passing true to the session asks for the splash window. Its client area must measure 300 by 200.
// It must then close on its own once the frame exists, which the test polls every 20 ms for up to
// 5 seconds.
TEST(WizardFlow, SplashShowsItsPictureAndGoesOnceTheFrameIsOpen) {
  PrepareInstall({1, 2, 3, 4, 6, 8, 9});
  ReportingWorker worker;
  worker.Release();
  WizardSession session(worker.worker(), true);
  ASSERT_TRUE(session.frame());
  const HWND splash = session.splash();
  ASSERT_TRUE(splash);
  RECT client;
  GetClientRect(splash, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  for (int waited = 0; IsWindow(splash) && waited < 5000; waited += 20) Sleep(20);
  EXPECT_FALSE(IsWindow(splash));
}

}  // namespace
}  // namespace installer
