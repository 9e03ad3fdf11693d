// The contract between the wizard's progress page and the install or uninstall worker.
//
// When the progress page opens, the wizard starts a thread that calls `run` once. The
// worker reports into the page's controls while it works (by window messages; they
// belong to the wizard's thread): the status line, the details list (LB_ADDSTRING) and
// the progress bar (range and steps are the worker's). When `run` returns, the thread
// sets the header to the finished or aborted texts and, on success, presses Next, which
// opens the finish page. The wizard does not end while `run` is working.
#pragma once

#include <windows.h>

namespace installer {

struct ProgressControls {
  HWND page;
  HWND status_line;   // 1048
  HWND progress_bar;  // 1049
  HWND details_list;  // 1051
};

struct WizardWorker {
  // True when the work was done; false when it failed (the worker has said why).
  bool (*run)(const ProgressControls& controls, void* context) = nullptr;
  void* context = nullptr;
};

}  // namespace installer
