// Drives the setup program the way a conference client installs its product, and walks
// its uninstaller the way a user would; the demo uses both.
//
//   setup_driver SETUP_PROGRAM [INSTALL_FOLDER]
//     Runs the setup program silently ("-d" with a window of ours that takes its status
//     messages) and prints every status as "0xCCCCCC text" (the text turned from code
//     page 936 to UTF-8) as it arrives. Exits 0 when the last status is 0x000000
//     (finished), 1 when it is another one or none came.
//   setup_driver --uninstall INSTALL_FOLDER
//     Starts the folder's "Uninstall.exe", chooses complete removal in its wizard, confirms,
//     and presses Finish. Exits 0 once the wizard has finished, 1 when a step did not come.
// A wrong command line exits 2.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "wizard/wizard_ids.h"

namespace {

constexpr ULONG_PTR kStatusFinished = 0x000000;

bool g_any_status = false;
ULONG_PTR g_last_status = 0;

std::string Utf8FromCodePage936(const char* text, size_t length) {
  const int wide_length = MultiByteToWideChar(936, 0, text, int(length), nullptr, 0);
  if (wide_length <= 0) return std::string();
  std::wstring wide(size_t(wide_length), L'\0');
  MultiByteToWideChar(936, 0, text, int(length), &wide[0], wide_length);
  const int utf8_length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(utf8_length > 0 ? utf8_length : 0), '\0');
  if (utf8_length > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, &utf8[0], utf8_length, nullptr,
                        nullptr);
  return utf8;
}

LRESULT CALLBACK StatusProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_COPYDATA) return DefWindowProcA(window, message, wparam, lparam);
  const auto* status = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
  // The text is the setup program's; only what lies before its NUL, within cbData, counts.
  const char* text = static_cast<const char*>(status->lpData);
  size_t length = 0;
  while (text && length < status->cbData && text[length]) ++length;
  std::printf("0x%06lX %s\n", static_cast<unsigned long>(status->dwData),
              Utf8FromCodePage936(text ? text : "", length).c_str());
  std::fflush(stdout);
  g_any_status = true;
  g_last_status = status->dwData;
  return TRUE;
}

int RunSilentInstall(int argc, char** argv) {
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = StatusProcedure;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "PanecastSetupDriver";
  HWND receiver = RegisterClassA(&window_class)
                      ? CreateWindowA(window_class.lpszClassName, "", WS_OVERLAPPED, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, window_class.hInstance, nullptr)
                      : nullptr;
  if (!receiver) {
    std::fprintf(stderr, "setup_driver: no window for the status messages\n");
    return 1;
  }
  // The setup program reads the handle as a decimal number; arguments 2 and 4 are ours.
  std::string command = std::string("\"") + argv[1] + "\" -d setup_driver " +
                        std::to_string(reinterpret_cast<uintptr_t>(receiver));
  if (argc == 3) command += std::string(" setup_driver \"") + argv[2] + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "setup_driver: cannot start %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);
  // Statuses arrive as sent messages, delivered while this thread waits for messages.
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE,
                                                 QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (woke == WAIT_OBJECT_0) break;
  }
  CloseHandle(process.hProcess);
  if (!g_any_status) {
    std::fprintf(stderr, "setup_driver: the setup program ended without a status\n");
    return 1;
  }
  return g_last_status == kStatusFinished ? 0 : 1;
}

// The uninstall wizard runs in another process: it is found and pressed through its
// windows, as a user's hand would.
constexpr DWORD kStepTimeoutMs = 60000;

struct Search {
  DWORD exclude_process;
  int control;  // a control the wanted top-level window holds, at any depth
  HWND found;
};

HWND FindDescendant(HWND parent, int id) {
  HWND direct = GetDlgItem(parent, id);
  if (direct) return direct;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (HWND inner = FindDescendant(child, id)) return inner;
  }
  return nullptr;
}

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->exclude_process || !IsWindowVisible(window)) return TRUE;
  HWND control = FindDescendant(window, search->control);
  if (!control || !IsWindowVisible(control)) return TRUE;
  search->found = window;
  return FALSE;
}

// A visible top-level window of another process showing the control `id`; null on timeout.
HWND WaitForWindowWith(int id) {
  const DWORD start = GetTickCount();
  do {
    Search search = {GetCurrentProcessId(), id, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(100);
  } while (GetTickCount() - start < kStepTimeoutMs);
  return nullptr;
}

bool Press(HWND window, int id) {
  HWND control = FindDescendant(window, id);
  if (!control) return false;
  // Posted: the wizard may answer with a modal question before the press returns.
  PostMessageA(control, BM_CLICK, 0, 0);
  return true;
}

BOOL CALLBACK DescribeTopLevel(HWND window, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  char title[256] = {}, text[512] = {};
  GetWindowTextA(window, title, sizeof title);
  // A message box holds its text in the static control 0xFFFF.
  GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
  if (title[0] || text[0])
    std::printf("  on screen: \"%s\" %s\n", Utf8FromCodePage936(title, std::strlen(title)).c_str(),
                Utf8FromCodePage936(text, std::strlen(text)).c_str());
  return TRUE;
}

bool Step(const char* what, bool done) {
  std::printf("%s: %s\n", what, done ? "done" : "did not come");
  // What shows instead tells why, such as a message box of the uninstaller.
  if (!done) EnumWindows(DescribeTopLevel, 0);
  std::fflush(stdout);
  return done;
}

int RunUninstall(const char* folder) {
  std::string uninstaller = std::string(folder) + "\\Uninstall.exe";
  std::string command = "\"" + uninstaller + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "setup_driver: cannot start %s (error %lu)\n", uninstaller.c_str(),
                 GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  using namespace installer;
  // The uninstaller hands over to a copy of itself outside the folder; its wizard opens on
  // the removal options.
  HWND frame = WaitForWindowWith(kCompleteRemovalRadio);
  if (!Step("uninstall wizard opened", frame != nullptr)) return 1;
  Press(frame, kCompleteRemovalRadio);
  Sleep(300);
  Press(frame, kNextButton);
  // Complete removal asks first: a message box with Yes and No.
  HWND question = WaitForWindowWith(IDYES);
  if (!Step("complete removal confirmed", question != nullptr && Press(question, IDYES)))
    return 1;
  HWND finished = WaitForWindowWith(kFinishTitle);
  if (!Step("removal finished", finished != nullptr)) return 1;
  Press(finished, kNextButton);
  const DWORD start = GetTickCount();
  while (IsWindow(finished) && GetTickCount() - start < kStepTimeoutMs) Sleep(100);
  return Step("wizard closed", !IsWindow(finished)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--uninstall") == 0) return RunUninstall(argv[2]);
  if ((argc == 2 || argc == 3) && std::strncmp(argv[1], "--", 2) != 0)
    return RunSilentInstall(argc, argv);
  std::fprintf(stderr,
               "usage: setup_driver SETUP_PROGRAM [INSTALL_FOLDER]\n"
               "       setup_driver --uninstall INSTALL_FOLDER\n");
  return 2;
}
