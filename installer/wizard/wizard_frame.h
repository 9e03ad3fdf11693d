// The setup wizard: one modal frame with a header band, Back / Next / Cancel and the
// pages that wizard_pages() enables for this run (install or uninstall mode, from
// install_settings()). The choices the pages collect land in install_settings().
#pragma once

#include <windows.h>

#include "wizard/wizard_worker.h"

namespace installer {

// How the wizard ended.
enum class WizardResult {
  kFinished,   // the finish page's Finish was pressed
  kCancelled,  // the user left before the work, or after it failed
  kFailed,     // a page could not be created ("程序初始化失败！" has been shown)
};

// Runs the wizard on the calling thread and returns when it ends. `splash` (may be
// null) is destroyed once the frame has opened (after a second in install mode).
// The progress page runs `worker` on a thread of its own; the worker thread has ended
// when this returns.
WizardResult run_wizard(HWND splash, const WizardWorker& worker);

}  // namespace installer
