// Runs panecast_client.exe from beside the test as a separate process, with its output
// in files, and waits for it while the test's own windows keep being painted.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace client_test {

// Dispatches the test thread's messages for `ms` milliseconds, or until `done` is true.
bool PumpUntil(const std::function<bool()>& done, DWORD ms);

class ClientProcess {
 public:
  // `name` picks the output files' names; `args` follow the program name.
  ClientProcess(const std::string& name, const std::string& args);
  ~ClientProcess();
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  // True when the process ended within `ms`.
  bool WaitForExit(DWORD ms);
  DWORD exit_code() const;
  std::string Stdout() const { return ReadAll(out_path_); }
  std::string Stderr() const { return ReadAll(err_path_); }

 private:
  static std::string ReadAll(const std::string& path);
  HANDLE process_ = nullptr;
  std::string out_path_, err_path_;
};

// A TCP port on 127.0.0.1 that nobody listens on right now.
unsigned short FreeLoopbackPort();

}  // namespace client_test
