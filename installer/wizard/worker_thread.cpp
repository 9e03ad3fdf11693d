// The progress page's worker thread: runs the worker, then hands the outcome to the frame.
#include "wizard/wizard_frame_state.h"
#include "wizard/wizard_ids.h"

namespace installer {
namespace {

struct WorkerStart {
  WizardWorker worker;
  ProgressControls controls;
  HWND frame;
};

DWORD WINAPI RunWorker(void* parameter) {
  const WorkerStart start = *static_cast<WorkerStart*>(parameter);
  delete static_cast<WorkerStart*>(parameter);
  const bool succeeded = start.worker.run && start.worker.run(start.controls, start.worker.context);
  // Both sent, not posted: the frame has its header and buttons set before Next moves on.
  SendMessageA(start.frame, kWorkerEndedMessage, succeeded, 0);
  if (succeeded) {
    SendMessageA(start.frame, WM_COMMAND, MAKEWPARAM(kNextButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(start.frame, kNextButton)));
  }
  return 0;
}

}  // namespace

bool start_worker_thread(WizardFrameState& state, HWND progress_page) {
  auto* start = new WorkerStart{state.worker,
                                {progress_page, GetDlgItem(progress_page, kStatusLine),
                                 GetDlgItem(progress_page, kProgressBar),
                                 GetDlgItem(progress_page, kDetailsList)},
                                state.frame};
  state.worker_thread.reset(CreateThread(nullptr, 0, RunWorker, start, 0, nullptr));
  if (!state.worker_thread) {
    delete start;
    return false;
  }
  state.worker_running = true;
  return true;
}

}  // namespace installer
