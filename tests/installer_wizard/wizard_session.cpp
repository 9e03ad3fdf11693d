/*
 * Starts the real wizard on a thread of its own, or finds the wizard frame of another process, and
 * drives it with window messages. WizardWindows finds the frame by its Next button and tells pages
 * apart by a control that only one page kind holds (kKindMarks). WizardSession sets the thread
 * going, waits for its thread id and then attaches to it. ReportingWorker stands in for the
 * install work: it fills the progress page and then blocks until the test calls Release(), so the
 * test can look at the page in between. PrepareInstall or PrepareUninstall must run before a
 * session starts, since they reset the settings and page flags the wizard reads.
 */
#include "wizard_session.h"

#include <commctrl.h>
#include <psapi.h>

#include <cstring>

#include "engine/install_settings.h"
#include "engine/stub_config.h"
#include "message_box_closer.h"
#include "system/bounded_text.h"
#include "system/wizard_pages.h"
#include "wizard/splash_window.h"
#include "wizard/wizard_ids.h"

namespace installer {
namespace {

// A control that only the page of that kind has.
struct KindMark {
  // The page kind reported when `control` is found on the visible page.
  int kind;
  int control;
};
// Kind() returns the first entry whose control it finds, so the order matters only if one page
// ever held two of these controls.
constexpr KindMark kKindMarks[] = {
    {kWelcomePage, kWelcomeTitle},       {kLicensePage, kLicenseEdit},
    {kFolderPage, kFolderEdit},          {kMenuFolderPage, kMenuFolderEdit},
    {kTasksPage, kStartMenuIconCheck},   {kReadyPage, kReadySummary},
    {kUninstallOptionsPage, kPartialRemovalRadio}, {kProgressPage, kProgressBar},
    {kFinishPage, kFinishTitle},
};

// Visits the frame's descendants and stops, by returning FALSE, at the first visible one of the
// dialog window class; hidden pages are passed over.
BOOL CALLBACK FindVisiblePage(HWND window, LPARAM found) {
  char class_name[16];
  if (GetClassNameA(window, class_name, sizeof class_name) &&
      lstrcmpA(class_name, "#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Visits the thread's top-level windows; only a visible one whose direct child has the Next
// button's id counts as the frame.
BOOL CALLBACK FindFrame(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && GetDlgItem(window, kNextButton)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The program path to match and, once a match is seen, its frame; passed through the LPARAM of
// EnumWindows.
struct ProgramFrame {
  const std::string* program;
  HWND found;
};

// The wizard frame of a process running a given program file.
BOOL CALLBACK FindProgramFrame(HWND window, LPARAM search) {
  auto& wanted = *reinterpret_cast<ProgramFrame*>(search);
  if (!IsWindowVisible(window) || !GetDlgItem(window, kNextButton)) return TRUE;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process_id);
  if (!process) return TRUE;
  char image[MAX_PATH];
  // Compares the full module path of the process with `program`, ignoring case, so both must be
  // full paths spelled alike.
  const bool same = GetModuleFileNameExA(process, nullptr, image, sizeof image) > 0 &&
                    lstrcmpiA(image, wanted.program->c_str()) == 0;
  CloseHandle(process);
  if (!same) return TRUE;
  wanted.found = window;
  return FALSE;
}

// Polls `done` every 10 ms, then checks once more after the time is up, so a condition that turns
// true at the very end still counts. With ms = 25 it checks at 0, 10 and 20 ms and once after
// that; with ms = 0 it checks only once.
bool WaitFor(DWORD ms, bool (*done)(const void*), const void* context) {
  for (DWORD waited = 0; waited < ms; waited += 10) {
    if (done(context)) return true;
    Sleep(10);
  }
  return done(context);
}

}  // namespace

// Both events are manual-reset and start unset, so once set they stay set: WaitReported() keeps
// returning true, and a Release() that comes before Run() waits is not lost.
ReportingWorker::ReportingWorker(bool succeeds)
    : succeeds_(succeeds),
      release_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      reported_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

ReportingWorker::~ReportingWorker() {
  CloseHandle(release_);
  CloseHandle(reported_);
}

WizardWorker ReportingWorker::worker() {
  WizardWorker worker;
  worker.run = &ReportingWorker::Run;
  worker.context = this;
  return worker;
}

bool ReportingWorker::Run(const ProgressControls& controls, void* self) {
  auto* worker = static_cast<ReportingWorker*>(self);
  SendMessageA(controls.progress_bar, PBM_SETRANGE32, 0, kDetailLines);
  SendMessageA(controls.progress_bar, PBM_SETSTEP, 1, 0);
  for (int line = 0; line < kDetailLines; ++line) {
    const std::string text = "line " + std::to_string(line);
    SetWindowTextA(controls.status_line, text.c_str());
    SendMessageA(controls.details_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(controls.progress_bar, PBM_STEPIT, 0, 0);
  }
  SetEvent(worker->reported_);
  // Waits at most 30 s for Release(), then ends with the outcome given to the constructor either
  // way.
  WaitForSingleObject(worker->release_, 30000);
  return worker->succeeds_;
}

// Converts through UTF-16. A failed first conversion gives a length of 0, the second conversion
// then fails too, and the result is an empty string. Text is cut off at 1024 UTF-16 units or 2048
// bytes.
std::string Gbk(const char* utf8) {
  wchar_t wide[1024];
  const int wide_length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 1024);
  char narrow[2048];
  const int length = WideCharToMultiByte(936, 0, wide, wide_length, narrow, sizeof narrow,
                                         nullptr, nullptr);
  return length > 0 ? std::string(narrow) : std::string();
}

// Every value in `kinds` indexes pages.enabled directly, so each must be a valid page kind.
void PrepareInstall(std::initializer_list<int> kinds) {
  InstallSettings& s = install_settings();
  // Assigning a default-made InstallSettings clears whatever an earlier test left in the shared
  // settings.
  s = InstallSettings{};
  JoinText(s.product_name, Gbk("会议").c_str());
  JoinText(s.version, "3.0");
  JoinText(s.install_dir, "C:\\Program Files\\Zelnor\\Meeting");
  JoinText(s.menu_folder, Gbk("Zelnor 会议").c_str());
  JoinText(s.license_text, Gbk("许可协议\r\n第一条 ……\r\n第二条 ……").c_str());
  s.required_space = 1024;
  s.all_users = true;
  s.want_menu_folder = true;
  s.want_start_menu_icon = true;
  s.want_desktop_icon = true;
  stub_config.show_server_page = 0;
  WizardPages& pages = wizard_pages();
  // Switches every page off first, so only the kinds passed in are shown, whatever an earlier test
  // enabled.
  for (bool& enabled : pages.enabled) enabled = false;
  for (int kind : kinds) pages.enabled[kind] = true;
}

void PrepareUninstall(const char* install_dir) {
  PrepareInstall({kUninstallOptionsPage, kProgressPage, kFinishPage});
  InstallSettings& s = install_settings();
  s.is_uninstall = true;
  JoinText(s.install_dir, install_dir);
}

// frame_ is cleared first, so a failed attach leaves no stale frame from an earlier wizard.
bool WizardWindows::Attach(DWORD thread_id, DWORD ms) {
  thread_id_ = thread_id;
  frame_ = nullptr;
  for (DWORD waited = 0; !frame_ && waited < ms; waited += 10) {
    EnumThreadWindows(thread_id_, FindFrame, reinterpret_cast<LPARAM>(&frame_));
    if (!frame_) Sleep(10);
  }
  return frame_ != nullptr;
}

bool WizardWindows::AttachToProgram(const std::string& program, DWORD ms) {
  ProgramFrame search = {&program, nullptr};
  for (DWORD waited = 0; !search.found && waited < ms; waited += 10) {
    EnumWindows(FindProgramFrame, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(10);
  }
  frame_ = search.found;
  // The thread id comes from the frame found, so MessageBoxCloser can watch the other process's
  // wizard thread; it is 0 when no frame was found.
  thread_id_ = frame_ ? GetWindowThreadProcessId(frame_, nullptr) : 0;
  return frame_ != nullptr;
}

HWND WizardWindows::Page() const {
  HWND page = nullptr;
  // Null when there is no frame or no visible page.
  if (frame_) EnumChildWindows(frame_, FindVisiblePage, reinterpret_cast<LPARAM>(&page));
  return page;
}

int WizardWindows::Kind() const {
  const HWND page = Page();
  if (!page) return 0;
  for (const KindMark& mark : kKindMarks) {
    if (GetDlgItem(page, mark.control)) return mark.kind;
  }
  return 0;
}

// Unlike Page(), this walks only the frame's direct children and ignores visibility, so it also
// finds pages not on show. With no frame, GetWindow yields null and the result is null.
HWND WizardWindows::PageOfKind(int kind) const {
  for (const KindMark& mark : kKindMarks) {
    if (mark.kind != kind) continue;
    // The pages are the frame's only child dialogs; each holds its mark control.
    for (HWND child = GetWindow(frame_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (GetDlgItem(child, mark.control)) return child;
    }
  }
  return nullptr;
}

// SendMessage blocks until the wizard's thread has handled the click, so the next call sees the
// page the click led to.
void WizardWindows::ClickFrame(int id) { SendMessageA(FrameControl(id), BM_CLICK, 0, 0); }
void WizardWindows::ClickPage(int id) { SendMessageA(PageControl(id), BM_CLICK, 0, 0); }
// PostMessage returns at once, so the test thread stays free to answer a modal box the click
// opens; a sent click would block until that box closed.
void WizardWindows::PostClickFrame(int id) { PostMessageA(FrameControl(id), BM_CLICK, 0, 0); }

void WizardWindows::TypeInto(int id, const char* text) {
  SendMessageA(PageControl(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// WM_GETTEXT returns the number of characters copied, without the terminator, so longer text is
// cut off at 2047 bytes; a result of zero or less gives an empty string.
std::string WizardWindows::PageText(int id) const {
  char text[2048];
  const LRESULT length = SendMessageA(PageControl(id), WM_GETTEXT, sizeof text,
                                      reinterpret_cast<LPARAM>(text));
  return std::string(text, length > 0 ? size_t(length) : 0);
}

std::vector<std::wstring> WizardWindows::DetailLines() const {
  // Looks the list up on the progress page even when that page is hidden, so the lines can be read
  // after the wizard has moved on.
  const HWND list = GetDlgItem(PageOfKind(kProgressPage), kDetailsList);
  std::vector<std::wstring> lines;
  const LRESULT count = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    // Asked for in UTF-16: Wine hands a list box's text to an ANSI caller in another
    // process as UTF-16 bytes, unconverted, where Windows would convert it.
    wchar_t line[512] = L"";
    // LB_GETTEXT returns LB_ERR (-1) on failure, and that line is kept as an empty string.
    const LRESULT length = SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
    lines.emplace_back(line, length > 0 ? size_t(length) : 0);
  }
  return lines;
}

bool WizardWindows::WaitForKind(int kind, DWORD ms) const {
  struct Wanted { const WizardWindows* windows; int kind; } wanted{this, kind};
  if (!WaitFor(ms, [](const void* c) {
        const auto* w = static_cast<const Wanted*>(c);
        return w->windows->Kind() == w->kind;
      }, &wanted)) {
    return false;
  }
  // The page shows before its entry actions run in the same handler; a message sent to the
  // frame returns only once that handler is done, so headers and buttons are final.
  SendMessageA(frame(), WM_NULL, 0, 0);
  return true;
}

bool WizardWindows::WaitClosed(DWORD ms) const {
  return WaitFor(ms, [](const void* c) {
    // Also true at once when no frame was ever attached, since IsWindow fails on a null handle.
    return !IsWindow(static_cast<const WizardWindows*>(c)->frame());
  }, this);
}

// The thread is the last member, so all the atomics exist before the lambda touches them. The
// splash is made on the wizard thread, so it belongs to that thread's message loop.
WizardSession::WizardSession(const WizardWorker& worker, bool with_splash)
    : thread_([this, worker, with_splash] {
        if (with_splash) splash_ = create_splash_window(nullptr);
        wizard_thread_ = GetCurrentThreadId();
        result_ = run_wizard(splash_, worker);
        // Set only after result_ is stored; because ended_ is atomic, a caller that sees ended()
        // true also sees the final result().
        ended_ = true;
      }) {
  // Polls for up to 10 s for the thread id, which Attach() needs before it can enumerate that
  // thread's windows.
  for (DWORD waited = 0; !wizard_thread_ && waited < 10000; waited += 10) Sleep(10);
  Attach(wizard_thread_);
}

WizardSession::~WizardSession() {
  // A test that failed half way leaves the wizard open: leave it as a user would.
  if (!ended_ && frame()) {
    MessageBoxCloser closer(thread_id(), IDYES, install_settings().is_uninstall ? 200 : 5000);
    // Posted rather than sent: the cancel opens a confirmation box, and a sent click would block
    // this thread until that box closed.
    PostClickFrame(kCancelButton);
    closer.Seen();
  }
  // Joining waits until run_wizard has returned on the wizard thread.
  thread_.join();
}

bool WizardSession::WaitEnded(DWORD ms) {
  return WaitFor(ms, [](const void* c) {
    return static_cast<const WizardSession*>(c)->ended_.load();
  }, this);
}

// Stops after 12 pages, so a page that never moves on cannot keep the loop going forever. An
// unknown page is recorded as 0.
std::vector<int> WalkWithNext(WizardSession& session, ReportingWorker& worker) {
  std::vector<int> kinds;
  while (!session.ended() && kinds.size() < 12) {
    const int kind = session.Kind();
    kinds.push_back(kind);
    if (kind == kLicensePage) session.ClickPage(kLicenseAccept);
    if (kind == kProgressPage) {
      // The worker presses Next itself once it is done.
      if (!worker.WaitReported()) break;
      // Lets the worker finish; the loop then waits for the finish page instead of clicking Next.
      worker.Release();
      if (!session.WaitForKind(kFinishPage)) break;
      continue;
    }
    session.ClickFrame(kNextButton);
    // Waits for the wizard to end after Next on the finish page, so the loop test sees ended()
    // true and stops.
    if (kind == kFinishPage) session.WaitEnded();
  }
  return kinds;
}

}  // namespace installer
