// A stand-in for the wizard's progress page: a real window with a status line, a details
// list box and a progress bar, and what they show read back by window messages.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "engine/page_progress_report.h"

namespace workers_test {

class ProgressPageWindow {
 public:
  ProgressPageWindow();
  ~ProgressPageWindow();
  ProgressPageWindow(const ProgressPageWindow&) = delete;
  ProgressPageWindow& operator=(const ProgressPageWindow&) = delete;

  installer::PageProgressReport& report() { return report_; }
  HWND window() const { return window_; }

  std::vector<std::wstring> lines() const;  // the details list, decoded from code page 936
  std::wstring status() const;
  int position() const;
  int upper() const;
  int top_index() const;
  // Line `index` of the details list lies wholly inside the list's visible area.
  bool line_in_view(int index) const;

 private:
  HWND window_ = nullptr;
  HWND status_ = nullptr;
  HWND list_ = nullptr;
  HWND bar_ = nullptr;
  installer::PageProgressReport report_;
};

}  // namespace workers_test
