/*
 * Detects Wine by an ntdll export present only there, turns Windows paths into host Unix paths
 * through a Wine export in kernel32, and runs host shell commands. A command's output comes back
 * through a temporary file whose Unix path HostPath supplies.
 */
#include "wine_host.h"

#include <windows.h>

#include "child_process.h"

namespace panecast_test {

bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

std::string HostPath(const std::string& path) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  // On Windows the export is absent, so to_unix is null and the result is empty.
  const auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  WCHAR wide[MAX_PATH];
  if (!to_unix || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return {};
  char* converted = to_unix(wide);
  if (!converted) return {};
  std::string out = converted;
  // The converted string is given back to the process heap once copied.
  HeapFree(GetProcessHeap(), 0, converted);
  return out;
}

std::optional<std::string> RunHostCommand(const std::string& command) {
  char temp[MAX_PATH];
  char output_file[MAX_PATH];
  // GetTempFileNameA creates the file; it is deleted so that its reappearance signals the command
  // has ended.
  if (!GetTempPathA(sizeof temp, temp) || !GetTempFileNameA(temp, "unx", 0, output_file)) return {};
  DeleteFileA(output_file);
  const std::string output = HostPath(output_file);
  if (output.empty()) return {};
  // The output goes to a .part file and is renamed by mv, so the polled name appears only once it
  // is complete.
  std::string line = "/bin/sh -c \"" + command + " >'" + output + ".part' 2>/dev/null; mv '" +
                     output + ".part' '" + output + "'\"";
  const ChildProcess shell(line);
  if (!shell.started()) return {};
  // Up to 1000 tries 20 ms apart, 20 seconds in all.
  for (int waited = 0; waited < 20000; waited += 20) {
    const HANDLE file = CreateFileA(output_file, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      Sleep(20);
      continue;
    }
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got != 0) text.append(chunk, got);
    CloseHandle(file);
    DeleteFileA(output_file);
    return text;
  }
  return {};
}

}  // namespace panecast_test
