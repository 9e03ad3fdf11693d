// A program a test starts beside it. The object owns the process: a program still running
// when its owner goes (the test failed before it could end it) is terminated, so that no
// window or message box of it is left behind to hang the run.
#pragma once

#include <windows.h>

#include <string>

namespace panecast_test {

class ChildProcess {
 public:
  // Where a child's standard input, output and error go.
  struct StandardHandles {
    HANDLE input;
    HANDLE output;
    HANDLE error;
  };

  ChildProcess() = default;
  // Starts `command_line` (the program first, quoted when its path has spaces) with the
  // CreateProcess `flags`. A child given `handles` gets them as its standard handles, and
  // with them every other inheritable handle of the test; one given none inherits nothing.
  explicit ChildProcess(const std::string& command_line, const StandardHandles* handles = nullptr,
                        DWORD flags = 0);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;

  // Wine starts a Unix program without a process handle: such a child is started, but can
  // be neither waited for nor ended.
  bool started() const { return started_; }
  DWORD process_id() const { return process_id_; }
  DWORD thread_id() const { return thread_id_; }
  // True when the program has ended, or ends within `ms`.
  bool WaitForExit(DWORD ms) const;
  // WaitForExit that dispatches the calling thread's messages meanwhile, for a child that
  // sends to a window of the test or waits for one to be painted.
  bool WaitForExitDispatching(DWORD ms) const;
  // Its exit code; STILL_ACTIVE while it runs.
  DWORD exit_code() const;

 private:
  // Ends the program if it still runs, and lets go of it.
  void Release();

  HANDLE process_ = nullptr;
  bool started_ = false;
  DWORD process_id_ = 0;
  DWORD thread_id_ = 0;
};

}  // namespace panecast_test
