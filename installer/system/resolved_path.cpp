#include "system/resolved_path.h"

#include <windows.h>

#include <cstring>

#include "engine/contained_path.h"
#include "engine/path_text.h"
#include "system/separator_scan.h"

namespace installer {
namespace {

// GetFullPathNameA's result, without a final separator; false when it does not fit.
bool full_path(const char* path, char (&out)[MAX_PATH]) {
  const DWORD length = GetFullPathNameA(path, MAX_PATH, out, nullptr);
  if (length == 0 || length >= MAX_PATH) return false;
  if (ends_with_separator(out)) out[length - 1] = '\0';
  return true;
}

}  // namespace

bool resolves_below(const char* folder, const char* path) {
  char full_folder[MAX_PATH];
  char full[MAX_PATH];
  if (!full_path(folder, full_folder) || !full_path(path, full)) return false;
  const size_t folder_length = std::strlen(full_folder);
  if (folder_length == 0 || std::strlen(full) <= folder_length + 1) return false;
  // The folder's end must fall on a character boundary of the resolved path, and a
  // separator must follow it there.
  size_t at = 0;
  while (at < folder_length) at += is_lead_byte(full[at]) ? 2 : 1;
  if (at != folder_length || full[at] != '\\') return false;
  full[at] = '\0';
  // Code-page aware: the second byte of a two-byte character is never case-folded.
  return lstrcmpiA(full, full_folder) == 0;
}

bool lies_inside(const char* path, const char* folder) {
  return contained_rest(path, folder) != nullptr && resolves_below(folder, path);
}

}  // namespace installer
