// A conference client's window for the attendee to attach to: white, without a class
// cursor, it records every message its own procedure receives and, like a client that
// asks before closing, keeps itself open on WM_CLOSE. Pixels are read back from the
// window's device context.
#pragma once

#include <windows.h>

#include <vector>

namespace attendee_test {

class ClientWindow {
 public:
  ClientWindow(int x, int y, int width, int height);
  ~ClientWindow();
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // The procedure the window was created with.
  WNDPROC own_procedure() const;
  int Received(UINT message) const;
  void ClearReceived() { received_.clear(); }

  // Paints what is pending and reads the client area back, row by row, as COLORREFs.
  std::vector<COLORREF> Capture();
  SIZE ClientSize() const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HWND hwnd_ = nullptr;
  std::vector<UINT> received_;
};

void PumpMessages();

}  // namespace attendee_test
