// Runs the real wizard on a thread of its own, or finds the one a started setup program
// shows, and drives it from the test thread as a user would: button clicks, typed text,
// list picks. Message boxes are answered with MessageBoxCloser, watching the wizard's
// thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "wizard/wizard_frame.h"

namespace installer {

// A worker that reports a few lines into the progress page, then waits for Release()
// and ends with the outcome it was given.
class ReportingWorker {
 public:
  explicit ReportingWorker(bool succeeds = true);
  ~ReportingWorker();
  WizardWorker worker();
  void Release() { SetEvent(release_); }
  // The worker has reported and is waiting for Release().
  bool WaitReported(DWORD ms = 10000) { return WaitForSingleObject(reported_, ms) == WAIT_OBJECT_0; }

  static constexpr int kDetailLines = 3;

 private:
  static bool Run(const ProgressControls& controls, void* self);
  bool succeeds_;
  HANDLE release_;
  HANDLE reported_;
};

// Resets install_settings() and the page flags to a fresh install of "会议" 3.0 into
// "C:\Program Files\Zelnor\Meeting" with a program-menu folder, then enables exactly
// `kinds` as the wizard's pages.
void PrepareInstall(std::initializer_list<int> kinds);
void PrepareUninstall(const char* install_dir);

// Finds the wizard frame that a thread shows, in this process or in a setup program the
// test started, and drives it from the test thread as a user would. Window messages
// reach the frame across processes alike.
class WizardWindows {
 public:
  // Waits up to `ms` for a visible wizard frame of thread `thread_id`; true when found.
  bool Attach(DWORD thread_id, DWORD ms = 10000);
  // Waits up to `ms` for a visible wizard frame shown by a process that runs the program
  // file `program` (a copy the program under test started, say); true when found.
  bool AttachToProgram(const std::string& program, DWORD ms = 10000);

  DWORD thread_id() const { return thread_id_; }
  HWND frame() const { return frame_; }
  // The page on show (its kind, 0 when none is visible) and its window.
  int Kind() const;
  HWND Page() const;
  // The page of `kind` whether on show or hidden; null when the wizard has none.
  HWND PageOfKind(int kind) const;
  HWND FrameControl(int id) const { return GetDlgItem(frame_, id); }
  HWND PageControl(int id) const { return GetDlgItem(Page(), id); }

  // Clicks a frame button or a control of the page on show, and returns once handled.
  void ClickFrame(int id);
  void ClickPage(int id);
  // Posts the click, for clicks that open a message box the caller answers.
  void PostClickFrame(int id);
  // Types into an edit of the page on show (WM_SETTEXT; the edit reports EN_CHANGE).
  void TypeInto(int id, const char* text);
  std::string PageText(int id) const;
  // The progress page's details list, line by line.
  std::vector<std::wstring> DetailLines() const;
  // Waits until the page of `kind` is on show.
  bool WaitForKind(int kind, DWORD ms = 10000) const;
  // Waits until the frame is gone.
  bool WaitClosed(DWORD ms = 10000) const;

 private:
  DWORD thread_id_ = 0;
  HWND frame_ = nullptr;
};

// Runs the real wizard of this process on a thread of its own.
class WizardSession : public WizardWindows {
 public:
  // Starts the wizard (with a splash window when asked) and waits for its frame.
  explicit WizardSession(const WizardWorker& worker, bool with_splash = false);
  ~WizardSession();
  WizardSession(const WizardSession&) = delete;
  WizardSession& operator=(const WizardSession&) = delete;

  HWND splash() const { return splash_; }
  // Waits until the wizard has ended; its result then.
  bool WaitEnded(DWORD ms = 10000);
  WizardResult result() const { return result_; }
  bool ended() const { return ended_; }

 private:
  std::atomic<DWORD> wizard_thread_{0};
  std::atomic<HWND> splash_{nullptr};
  std::atomic<bool> ended_{false};
  WizardResult result_ = WizardResult::kFailed;
  std::thread thread_;  // last: it starts with every member above already made
};

// The kinds of pages shown by walking the wizard with Next (accepting the licence,
// letting the worker finish) until it ends.
std::vector<int> WalkWithNext(WizardSession& session, ReportingWorker& worker);

// Code page 936 bytes of a UTF-8 literal, as the wizard's texts are.
std::string Gbk(const char* utf8);

}  // namespace installer
