// Answers a message box from a second thread, the way a person would: waits for the
// box that a given thread opens (or that a given window owns, whichever thread of
// whichever process opens it), reads its caption, text and buttons, and presses one.
#pragma once

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

namespace installer {

struct SeenMessageBox {
  bool found = false;
  std::string caption;
  std::string text;
  std::vector<int> buttons;  // IDOK ... IDNO present on the box, in id order
  int default_button = 0;
};

class MessageBoxCloser {
 public:
  // Watches for a box owned by thread `thread_id` for up to `wait_ms` and presses
  // `button` on it.
  MessageBoxCloser(DWORD thread_id, int button, DWORD wait_ms = 10000);
  // Watches for a box owned by `owner`, for boxes a worker thread raises over a window.
  MessageBoxCloser(HWND owner, int button, DWORD wait_ms = 10000);
  MessageBoxCloser(const MessageBoxCloser&) = delete;
  MessageBoxCloser& operator=(const MessageBoxCloser&) = delete;
  ~MessageBoxCloser();

  // Waits for the watcher and returns what it saw.
  const SeenMessageBox& Seen();

 private:
  // Looks once for the box; null while there is none.
  using Finder = HWND (*)(DWORD thread_id, HWND owner);
  void Watch(Finder find, DWORD thread_id, HWND owner, int button, DWORD wait_ms);

  SeenMessageBox seen_;
  std::thread watcher_;
};

}  // namespace installer
