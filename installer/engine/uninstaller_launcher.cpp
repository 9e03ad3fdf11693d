/*
 * Lets the installed uninstaller run from a copy outside the install folder, and lets that copy
 * wait for the original to end. start_uninstaller_copy copies the running image into a new
 * temporary file and starts the copy with the product folder as its quoted argument.
 * wait_for_launcher_exit, run by the copy, polls the original file until it can be opened
 * exclusively.
 */
#include "engine/uninstaller_launcher.h"

#include <windows.h>

#include <cstring>

#include "engine/install_settings.h"
#include "engine/package_format.h"
#include "engine/path_text.h"
#include "system/bounded_text.h"
#include "system/separator_scan.h"
#include "system/win_handles.h"

namespace installer {
namespace {

// Everything before the last "\" of `path`; false when there is none.
bool folder_of(const char* path, char (&folder)[MAX_PATH]) {
  // Keeps the position of the last separator seen. The loop ends when next_separator returns a
  // position at or past `length`. For example, "C:\App\Uninstall.exe" yields "C:\App".
  const size_t length = std::strlen(path);
  size_t last = length;
  for (size_t at = next_separator(path, 0, length); at < length;
       at = next_separator(path, at + 1, length)) {
    last = at;
  }
  if (last == length) return false;
  // `last` is below `length`, so for the MAX_PATH-limited paths used here the folder and its NUL
  // fit.
  std::memcpy(folder, path, last);
  folder[last] = '\0';
  return true;
}

}  // namespace

bool start_uninstaller_copy() {
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  // A length equal to the buffer size means the path was cut short.
  if (length == 0 || length >= sizeof self) return false;
  char product_folder[MAX_PATH];
  if (!folder_of(self, product_folder)) return false;

  char temp_folder[MAX_PATH];
  const DWORD temp_length = GetTempPathA(sizeof temp_folder, temp_folder);
  char copy[MAX_PATH];
  if (temp_length == 0 || temp_length >= sizeof temp_folder ||
      GetTempFileNameA(temp_folder, "zz~", 0, copy) == 0) {
    return false;
  }
  // GetTempFileNameA with 0 has already created an empty file under that name; FALSE lets the copy
  // overwrite it.
  if (!CopyFileA(self, copy, FALSE)) return false;

  // Both quoted: a temporary folder with a space in it would otherwise split the
  // program's own path into the folder argument.
  char command_line[2 * MAX_PATH + 8];
  if (!JoinText(command_line, "\"", copy) || !JoinText(command_line, command_line, "\" \"") ||
      !JoinText(command_line, command_line, product_folder) ||
      !JoinText(command_line, command_line, "\"")) {
    return false;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The temporary folder is the copy's current directory, so the copy does not hold the product
  // folder as its working directory.
  if (!CreateProcessA(copy, command_line, nullptr, nullptr, TRUE, 0, nullptr, temp_folder,
                      &startup, &process)) {
    return false;
  }
  // Both handles are wrapped only so that they are released on return; the new process is not
  // waited for.
  KernelHandle thread(process.hThread);
  KernelHandle started(process.hProcess);
  return true;
}

void wait_for_launcher_exit(const char* install_dir, unsigned ms) {
  char launcher[kPathBytes], running[MAX_PATH];
  if (!join_path(launcher, install_dir, kUninstallerName)) return;
  const DWORD length = GetModuleFileNameA(nullptr, running, sizeof running);
  // When the running program is the launcher itself, an exclusive open could never succeed, so
  // there is nothing to wait for.
  if (length == 0 || length >= sizeof running || lstrcmpiA(running, launcher) == 0) return;
  constexpr DWORD kRetryMs = 50;
  for (DWORD waited = 0;; waited += kRetryMs) {
    // Read access without sharing is refused while any process has the file mapped as
    // its image.
    FileHandle file(CreateFileA(launcher, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    // Returns once the file opens, is missing or fails for another reason, or the wait reaches
    // `ms`. For example, ms = 1000 allows 21 attempts, at waited 0, 50, …, 1000.
    if (file || GetLastError() != ERROR_SHARING_VIOLATION || waited >= ms) return;
    Sleep(kRetryMs);
  }
}

}  // namespace installer
