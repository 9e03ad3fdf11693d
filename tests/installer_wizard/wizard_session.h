// Runs the real wizard on a thread of its own and drives it from the test thread as a
// user would: button clicks, typed text, list picks. Message boxes are answered with
// MessageBoxCloser, watching the wizard's thread.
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

class WizardSession {
 public:
  // Starts the wizard (with a splash window when asked) and waits for its frame.
  explicit WizardSession(const WizardWorker& worker, bool with_splash = false);
  ~WizardSession();
  WizardSession(const WizardSession&) = delete;
  WizardSession& operator=(const WizardSession&) = delete;

  DWORD thread_id() const { return thread_id_; }
  HWND frame() const { return frame_; }
  HWND splash() const { return splash_; }
  // The page on show (its kind, 0 when none is visible) and its window.
  int Kind() const;
  HWND Page() const;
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
  // Waits until the page of `kind` is on show.
  bool WaitForKind(int kind, DWORD ms = 10000) const;
  // Waits until the wizard has ended; its result then.
  bool WaitEnded(DWORD ms = 10000);
  WizardResult result() const { return result_; }
  bool ended() const { return ended_; }

 private:
  std::atomic<DWORD> thread_id_{0};
  std::atomic<HWND> splash_{nullptr};
  std::atomic<bool> ended_{false};
  WizardResult result_ = WizardResult::kFailed;
  HWND frame_ = nullptr;
  std::thread thread_;  // last: it starts with every member above already made
};

// The kinds of pages shown by walking the wizard with Next (accepting the licence,
// letting the worker finish) until it ends.
std::vector<int> WalkWithNext(WizardSession& session, ReportingWorker& worker);

// Code page 936 bytes of a UTF-8 literal, as the wizard's texts are.
std::string Gbk(const char* utf8);

}  // namespace installer
