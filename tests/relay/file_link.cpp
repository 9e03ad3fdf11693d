#include "file_link.h"

#include <system_error>

#ifdef _WIN32
// Symbolic links came with Windows Vista; the rest of the build targets older Windows.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#endif

namespace relay_test {

namespace fs = std::filesystem;

#ifdef _WIN32

// Wine 8 answers CreateSymbolicLinkW with success and makes no link, and deleting a
// link deletes the file it leads to. It does follow the host's own links as Windows
// follows its links, and starts a host program on request: the host's ln and rm make and
// remove the links. Wine starts such a program without a handle to wait on, so its
// effect is waited for; the wait bounds only a failure.
namespace {

using UnixName = char*(CDECL*)(const wchar_t*);

UnixName WineUnixName() {
  return reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
}

bool UnderWine() { return WineUnixName() != nullptr; }

std::string HostPath(const fs::path& path) {
  char* const name = WineUnixName()(path.c_str());
  const std::string host = name ? name : "";
  HeapFree(GetProcessHeap(), 0, name);
  return host;
}

// Runs `command` on the host, then waits until `link` exists or not as `exists` says.
bool RunOnHost(std::string command, const fs::path& link, bool exists) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::error_code error;
  while (fs::exists(link, error) != exists) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool MakeFileLink(const fs::path& target, const fs::path& link) {
  if (UnderWine()) {
    const std::string from = HostPath(target), at = HostPath(link);
    return !from.empty() && !at.empty() &&
           RunOnHost("/bin/ln -s " + Quoted(from) + " " + Quoted(at), link, true);
  }
  std::error_code error;
  return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
         fs::exists(link, error);
}

bool RemoveFileLink(const fs::path& link) {
  if (UnderWine()) {
    const std::string at = HostPath(link);
    return !at.empty() && RunOnHost("/bin/rm -f " + Quoted(at), link, false);
  }
  std::error_code error;
  return fs::remove(link, error);
}

#else

bool MakeFileLink(const fs::path& target, const fs::path& link) {
  std::error_code error;
  fs::create_symlink(target, link, error);
  return !error;
}

bool RemoveFileLink(const fs::path& link) {
  std::error_code error;
  return fs::remove(link, error);
}

#endif

}  // namespace relay_test
