/*
 * Starts a console program as a child process whose standard output and error go to fresh files
 * named after `name`, and whose standard input is either the test's own or the read end of a pipe
 * that Say() writes command lines into. The constructor opens inheritable handles, hands them to
 * ChildProcess, then closes its own copies. Stdout() and Stderr() reread the whole file on every
 * call. FreeLoopbackPort gets a port by binding to port zero.
 */
#include "client_process.h"

#include <winsock2.h>

#include <fstream>
#include <sstream>

namespace client_test {

namespace {

HANDLE OpenForChild(const std::string& path) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  // CREATE_ALWAYS empties a file left by an earlier run under the same name, and the share modes
  // let ReadAll open it while the child still writes.
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ClientProcess::ClientProcess(const std::string& name, const std::string& args, bool commands,
                             const std::string& program)
    : out_path_(name + ".out.txt"), err_path_(name + ".err.txt") {
  HANDLE out = OpenForChild(out_path_);
  HANDLE err = OpenForChild(err_path_);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE child_end = nullptr;
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  // Without `commands`, or when CreatePipe fails, `input` stays the test's own standard input and
  // Say() returns false.
  if (commands && CreatePipe(&child_end, &commands_, &inherit, 0)) {
    // Only the child's end is inherited, so the pipe ends when this side closes its own.
    SetHandleInformation(commands_, HANDLE_FLAG_INHERIT, 0);
    input = child_end;
  }
  const panecast_test::ChildProcess::StandardHandles handles = {input, out, err};
  process_ = panecast_test::ChildProcess("\"" + program + "\" " + args, &handles);
  // The child has inherited its own copies by now, so closing these leaves the files and the
  // pipe's read end held by the child alone.
  CloseHandle(out);
  CloseHandle(err);
  if (child_end) CloseHandle(child_end);
}

ClientProcess::~ClientProcess() {
  if (commands_) CloseHandle(commands_);
}

bool ClientProcess::Say(const std::string& line) const {
  const std::string text = line + "\n";
  DWORD written = 0;
  return commands_ && WriteFile(commands_, text.data(), DWORD(text.size()), &written, nullptr) &&
         written == text.size();
}

std::string ClientProcess::ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

unsigned short FreeLoopbackPort() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof(address);
  // The zeroed address asks for port zero, so the system picks a free port; getsockname reads back
  // which one.
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  closesocket(s);
  return ntohs(address.sin_port);
}

}  // namespace client_test
