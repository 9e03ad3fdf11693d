/*
 * Starts a child process and owns its process handle until destruction or a move. The constructor
 * closes the thread handle at once and keeps only the process handle and ids. The wait methods and
 * exit_code all read that one handle. Release, run by the destructor and by move assignment, ends
 * a child that still runs before closing the handle.
 */
#include "child_process.h"

#include <utility>

#include "test_window.h"

namespace panecast_test {

ChildProcess::ChildProcess(const std::string& command_line, const StandardHandles* handles,
                           DWORD flags) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  if (handles) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles->input;
    startup.hStdOutput = handles->output;
    startup.hStdError = handles->error;
  }
  PROCESS_INFORMATION process = {};
  std::string line = command_line;  // CreateProcessA may write into the command line
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, handles != nullptr, flags, nullptr,
                      nullptr, &startup, &process))
    return;
  started_ = true;
  process_ = process.hProcess;
  process_id_ = process.dwProcessId;
  thread_id_ = process.dwThreadId;
  if (process.hThread) CloseHandle(process.hThread);
}

ChildProcess::~ChildProcess() { Release(); }

// Members start at their defaults, so the Release inside the assignment returns at once.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Release();
    // The source is left without a handle, so its destructor cannot terminate the process it
    // handed over.
    process_ = std::exchange(other.process_, nullptr);
    started_ = std::exchange(other.started_, false);
    process_id_ = std::exchange(other.process_id_, 0);
    thread_id_ = std::exchange(other.thread_id_, 0);
  }
  return *this;
}

bool ChildProcess::WaitForExit(DWORD ms) const {
  return process_ && WaitForSingleObject(process_, ms) == WAIT_OBJECT_0;
}

bool ChildProcess::WaitForExitDispatching(DWORD ms) const {
  if (!process_) return false;
  const DWORD start = GetTickCount();
  // The remaining time comes from the tick count, so a message does not restart the wait. With ms
  // 1000, a message at 300 leaves 700.
  for (DWORD waited = 0; waited < ms; waited = GetTickCount() - start) {
    if (MsgWaitForMultipleObjects(1, &process_, FALSE, ms - waited, QS_ALLINPUT) == WAIT_OBJECT_0)
      return true;
    DispatchPending();
  }
  // When the time runs out, one last check without waiting settles the result.
  return WaitForExit(0);
}

DWORD ChildProcess::exit_code() const {
  DWORD code = STILL_ACTIVE;
  if (process_) GetExitCodeProcess(process_, &code);
  return code;
}

void ChildProcess::Release() {
  if (!process_) return;
  if (!WaitForExit(0)) {
    // The 5000 ms wait lets the process end before its handle is closed.
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
  process_ = nullptr;
}

}  // namespace panecast_test
