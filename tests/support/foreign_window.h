// A pop-up window of another process (window_owner_helper.exe), for tests of application
// sharing: a window whose process the presenter can leave out or share.
#pragma once

#include <windows.h>

#include <cstdio>

#include "child_process.h"
#include "test_window.h"

namespace panecast_test {

class ForeignWindow {
 public:
  ForeignWindow(int x, int y, int w, int h) {
    char cmd[128];
    std::snprintf(cmd, sizeof(cmd), "window_owner_helper.exe %d %d %d %d", x, y, w, h);
    helper_ = ChildProcess(cmd);
    if (!helper_.started()) return;
    for (int i = 0; i < 100 && !hwnd_; ++i) {
      PumpMessages(20);
      hwnd_ = FindWindowA("PanecastWindowOwnerHelper", nullptr);
    }
    PumpMessages(100);
  }
  // A helper that does not close with its window is terminated as helper_ goes.
  ~ForeignWindow() {
    if (hwnd_) PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    helper_.WaitForExit(5000);
    PumpMessages(50);
  }
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // The helper's process id, as the presenter names shared processes.
  uint32_t process_id() const {
    DWORD id = 0;
    if (hwnd_) GetWindowThreadProcessId(hwnd_, &id);
    return id;
  }

 private:
  ChildProcess helper_;
  HWND hwnd_ = nullptr;
};

}  // namespace panecast_test
