// What a worker running under the wizard's progress page tells it: detail lines and the
// progress bar's range and steps. The install and uninstall workers only call it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace installer {

class ProgressReport {
 public:
  virtual ~ProgressReport() = default;
  // Sets the status line to `text`, appends it to the details list and scrolls there.
  virtual void detail_line(const char* text) = 0;
  virtual void set_range(uint32_t upper) = 0;
  virtual void set_position(uint32_t position) = 0;
  virtual void advance(uint32_t amount) = 0;
  // The window that owns the worker's message boxes (the wizard frame).
  virtual HWND owner() = 0;
};

// Loads string `text_id`, fills its "%s" with `argument` (may be null) and adds it as a
// detail line. A line that would not fit its 330-byte buffer is cut at a character.
void add_detail_line(ProgressReport& report, UINT text_id, const char* argument = nullptr);

}  // namespace installer
