/*
 * Each constructor starts a watcher thread that runs Watch with one of two finders: FindThreadBox
 * looks through one thread's windows, and FindOwnedBox looks through all top-level windows for a
 * box owned by the given window. Both use FindBox, which takes only a visible dialog-class window
 * that has the message-text control. Watch writes seen_ and posts the click. Seen and the
 * destructor join the thread, so seen_ is read only after the watcher has finished with it.
 */
#include "message_box_closer.h"

namespace installer {
namespace {

// The static control that holds a message box's text.
constexpr int kMessageTextId = 0xFFFF;

// A message box is a dialog with a text control; other dialogs (a wizard frame, say)
// are not answered.
bool IsMessageBox(HWND window) {
  // A class name longer than the buffer is cut short, and the cut name can never equal the
  // six-character dialog class.
  char class_name[16];
  return GetClassNameA(window, class_name, sizeof class_name) &&
         lstrcmpA(class_name, "#32770") == 0 && IsWindowVisible(window) &&
         GetDlgItem(window, kMessageTextId);
}

struct Search {
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindBox(HWND window, LPARAM search) {
  auto& wanted = *reinterpret_cast<Search*>(search);
  // With no owner set, as in the thread finder, any message box matches. Otherwise the box must be
  // owned by the given window.
  if (!IsMessageBox(window) || (wanted.owner && GetWindow(window, GW_OWNER) != wanted.owner)) {
    return TRUE;
  }
  wanted.found = window;
  return FALSE;
}

HWND FindThreadBox(DWORD thread_id, HWND) {
  Search search = {nullptr, nullptr};
  EnumThreadWindows(thread_id, FindBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindOwnedBox(DWORD, HWND owner) {
  Search search = {owner, nullptr};
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string WindowText(HWND window) {
  char text[1024];
  const int length = GetWindowTextA(window, text, sizeof text);
  return std::string(text, length > 0 ? size_t(length) : 0);
}

}  // namespace

MessageBoxCloser::MessageBoxCloser(DWORD thread_id, int button, DWORD wait_ms)
    : watcher_([=] { Watch(FindThreadBox, thread_id, nullptr, button, wait_ms); }) {}

MessageBoxCloser::MessageBoxCloser(HWND owner, int button, DWORD wait_ms)
    : watcher_([=] { Watch(FindOwnedBox, 0, owner, button, wait_ms); }) {}

MessageBoxCloser::~MessageBoxCloser() {
  if (watcher_.joinable()) watcher_.join();
}

const SeenMessageBox& MessageBoxCloser::Seen() {
  if (watcher_.joinable()) watcher_.join();
  return seen_;
}

void MessageBoxCloser::Watch(Finder find, DWORD thread_id, HWND owner, int button,
                             DWORD wait_ms) {
  HWND box = nullptr;
  // waited counts sleeps, not clock time, so time spent inside find makes the real wait longer
  // than wait_ms.
  for (DWORD waited = 0; !box && waited < wait_ms; waited += 20) {
    box = find(thread_id, owner);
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
  // Posting returns at once, so the watcher never blocks on the dialog. The click makes the box
  // return that button's id.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

}  // namespace installer
