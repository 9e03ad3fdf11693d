// What the open wizard frame keeps: its page table and the worker thread. Shared by the
// frame, the page entry actions and the worker thread; touched on the wizard's thread
// only.
#pragma once

#include <windows.h>

#include "system/win_handles.h"
#include "system/wizard_pages.h"
#include "wizard/wizard_worker.h"

namespace installer {

struct PageSlot {
  int kind = -1;         // -1: no page in this slot
  HWND window = nullptr;
};

struct WizardFrameState {
  HWND frame = nullptr;
  HWND splash = nullptr;
  PageSlot slots[kPageKindCount];
  int current = -1;  // slot of the page on show
  WizardWorker worker;
  KernelHandle worker_thread;
  bool worker_running = false;  // Cancel is ignored while the worker writes
};

// Frame message the worker thread sends when its work has ended; wParam: succeeded.
constexpr UINT kWorkerEndedMessage = WM_APP + 1;

// Runs the entry actions of the page now on show: buttons, brand label, header texts,
// focus and the page's own refresh.
void enter_page(WizardFrameState& state);

// Starts the worker on a thread of its own; false when the thread cannot be created.
bool start_worker_thread(WizardFrameState& state, HWND progress_page);

}  // namespace installer
