// The attendee's own window, which it hands to the library to show the presenter's
// screen in, and a way to save what the window shows.
#pragma once

#include <windows.h>

#include <string>

#include "client_options.h"

namespace panecast_client {

class DisplayWindow {
 public:
  DisplayWindow() = default;
  ~DisplayWindow();
  DisplayWindow(const DisplayWindow&) = delete;
  DisplayWindow& operator=(const DisplayWindow&) = delete;

  bool Create(const std::string& title, const WindowPlacement& placement);
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

// Paints what is pending, then writes the window's client area as it appears on the
// screen to a 32-bit top-down BMP file.
bool DumpClientArea(HWND window, const std::string& path);

}  // namespace panecast_client
