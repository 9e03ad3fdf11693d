// Runs panecast_client.exe from beside the test as a separate process, with its output
// in files, and waits for it while the test's own windows keep being painted.
#pragma once

#include <windows.h>

#include <string>

#include "child_process.h"

namespace client_test {

// A client still running when its ClientProcess goes is terminated.
class ClientProcess {
 public:
  // `name` picks the output files' names; `args` follow the program name.
  ClientProcess(const std::string& name, const std::string& args);

  bool started() const { return process_.started(); }
  // True when the process ended within `ms`; the test's windows are served meanwhile.
  bool WaitForExit(DWORD ms) const { return process_.WaitForExitDispatching(ms); }
  DWORD exit_code() const { return process_.exit_code(); }
  std::string Stdout() const { return ReadAll(out_path_); }
  std::string Stderr() const { return ReadAll(err_path_); }

 private:
  static std::string ReadAll(const std::string& path);
  std::string out_path_, err_path_;
  panecast_test::ChildProcess process_;
};

// A TCP port on 127.0.0.1 that nobody listens on right now.
unsigned short FreeLoopbackPort();

}  // namespace client_test
