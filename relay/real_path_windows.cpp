// The standard library's canonical() does not follow links on Windows (it never sees one),
// so a link inside the page's folder would pass for a file in it. The system itself
// resolves every link and junction when it opens the file, and says where it ended up.
//
// GetFinalPathNameByHandleW came with Windows Vista; the rest of the build targets older
// Windows, and this file alone asks for more.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>

#include <string>

#include "real_path.h"

namespace panecast_relay {

std::filesystem::path RealPath(const std::filesystem::path& path, std::error_code& error) {
  // No access asked: only the name is wanted. The flag lets a folder be opened too.
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error.assign(static_cast<int>(GetLastError()), std::system_category());
    return {};
  }
  std::wstring name(MAX_PATH, L'\0');
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  DWORD length = GetFinalPathNameByHandleW(file, &name[0], DWORD(name.size()), flags);
  if (length >= name.size()) {  // too small: the length asked for counts the terminator
    name.resize(length);
    length = GetFinalPathNameByHandleW(file, &name[0], DWORD(name.size()), flags);
  }
  const DWORD failure = GetLastError();
  CloseHandle(file);
  if (length == 0 || length >= name.size()) {
    error.assign(static_cast<int>(length ? ERROR_INSUFFICIENT_BUFFER : failure),
                 std::system_category());
    return {};
  }
  name.resize(length);
  // The system answers \\?\C:\... or \\?\UNC\server\...: back to the form every other
  // call, the C library's included, takes.
  if (name.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    name.erase(2, 6);
  } else if (name.compare(0, 4, L"\\\\?\\") == 0) {
    name.erase(0, 4);
  }
  error.clear();
  return std::filesystem::path(name);
}

}  // namespace panecast_relay
