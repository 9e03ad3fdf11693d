#include "message_box_closer.h"

namespace installer {
namespace {

// The static control that holds a message box's text.
constexpr int kMessageTextId = 0xFFFF;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char class_name[16];
  // A message box is a dialog with a text control; other dialogs of the thread (a
  // wizard frame, say) are not answered.
  if (GetClassNameA(window, class_name, sizeof class_name) &&
      lstrcmpA(class_name, "#32770") == 0 && IsWindowVisible(window) &&
      GetDlgItem(window, kMessageTextId)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

std::string WindowText(HWND window) {
  char text[1024];
  const int length = GetWindowTextA(window, text, sizeof text);
  return std::string(text, length > 0 ? size_t(length) : 0);
}

}  // namespace

MessageBoxCloser::MessageBoxCloser(DWORD thread_id, int button, DWORD wait_ms)
    : watcher_([=] { Watch(thread_id, button, wait_ms); }) {}

MessageBoxCloser::~MessageBoxCloser() {
  if (watcher_.joinable()) watcher_.join();
}

const SeenMessageBox& MessageBoxCloser::Seen() {
  if (watcher_.joinable()) watcher_.join();
  return seen_;
}

void MessageBoxCloser::Watch(DWORD thread_id, int button, DWORD wait_ms) {
  HWND box = nullptr;
  for (DWORD waited = 0; !box && waited < wait_ms; waited += 20) {
    EnumThreadWindows(thread_id, FindDialog, reinterpret_cast<LPARAM>(&box));
    if (!box) Sleep(20);
  }
  if (!box) return;
  seen_.found = true;
  seen_.caption = WindowText(box);
  seen_.text = WindowText(GetDlgItem(box, kMessageTextId));
  for (int id = IDOK; id <= IDNO; ++id) {
    HWND control = GetDlgItem(box, id);
    if (!control || !IsWindowVisible(control)) continue;
    seen_.buttons.push_back(id);
    // The default button is the one Enter presses: it carries the default-button style.
    if ((GetWindowLongA(control, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) seen_.default_button = id;
  }
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

}  // namespace installer
