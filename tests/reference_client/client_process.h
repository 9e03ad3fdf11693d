// Runs panecast_client.exe from beside the test (or another console program) as a
// separate process, with its output in files, and waits for it while the test's own
// windows keep being painted.
#pragma once

#include <windows.h>

#include <string>

#include "child_process.h"

namespace client_test {

// A client still running when its ClientProcess goes is terminated.
class ClientProcess {
 public:
  // `name` picks the output files' names; `args` follow the program name. With
  // `commands`, the client's standard input is a pipe that Say() writes to; without, it
  // shares the test's. `program` is the path of the program to run.
  ClientProcess(const std::string& name, const std::string& args, bool commands = false,
                const std::string& program = "panecast_client.exe");
  ~ClientProcess();
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  // Hands the client one command line; false when the pipe took less than all of it.
  bool Say(const std::string& line) const;

  bool started() const { return process_.started(); }
  DWORD process_id() const { return process_.process_id(); }
  // True when the process ended within `ms`; the test's windows are served meanwhile.
  bool WaitForExit(DWORD ms) const { return process_.WaitForExitDispatching(ms); }
  DWORD exit_code() const { return process_.exit_code(); }
  std::string Stdout() const { return ReadAll(out_path_); }
  std::string Stderr() const { return ReadAll(err_path_); }

 private:
  static std::string ReadAll(const std::string& path);
  std::string out_path_, err_path_;
  HANDLE commands_ = nullptr;  // the pipe's end this side writes
  panecast_test::ChildProcess process_;
};

// A TCP port on 127.0.0.1 that nobody listens on right now.
unsigned short FreeLoopbackPort();

}  // namespace client_test
