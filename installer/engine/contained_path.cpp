/*
 * Decides whether a name from outside may be joined below a folder. is_contained_name splits the
 * name at "\" or "/", takes two-byte characters whole, and tests each part with is_plain_part.
 * contained_rest matches a folder prefix of a full path and passes the rest to is_contained_name.
 */
#include "engine/contained_path.h"

#include <cstring>

#include "engine/path_text.h"
#include "system/separator_scan.h"

namespace installer {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_second_byte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equals_ignoring_ascii_case(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

// Windows opens a device for these names in any folder, whatever extension follows and
// with spaces before the extension.
bool is_device_name(const char* part, size_t length) {
  // The stem stops at the first "." and drops trailing spaces, so "nul .txt" gives stem 3 and
  // matches NUL.
  size_t stem = 0;
  while (stem < length && part[stem] != '.') ++stem;
  while (stem > 0 && part[stem - 1] == ' ') --stem;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
                                         "CLOCK$"};
  for (const char* device : kDevices) {
    if (stem == std::strlen(device) && equals_ignoring_ascii_case(part, device, stem)) {
      return true;
    }
  }
  // COM and LPT take exactly one digit: "LPT1.log" matches, "COM10" does not.
  return stem == 4 && part[3] >= '0' && part[3] <= '9' &&
         (equals_ignoring_ascii_case(part, "COM", 3) || equals_ignoring_ascii_case(part, "LPT", 3));
}

bool is_plain_part(const char* part, size_t length) {
  if (length == 0) return false;
  // A second byte is never "." or " ", so the last byte tells.
  const char last = part[length - 1];
  return last != '.' && last != ' ' && !is_device_name(part, length);
}

}  // namespace

bool is_contained_name(const char* name) {
  if (name[0] == '\0') return false;
  size_t part_start = 0;
  // The terminating NUL also closes the last part, so "bin\" fails on its empty last part, as does
  // "a\\b".
  for (size_t i = 0;;) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '\0' || is_separator(name[i])) {
      if (!is_plain_part(name + part_start, i - part_start)) return false;
      if (c == '\0') return true;
      part_start = ++i;
      continue;
    }
    if (is_lead_byte(name[i])) {
      if (!is_second_byte(static_cast<unsigned char>(name[i + 1]))) return false;
      i += 2;
      continue;
    }
    if (c == ':') return false;  // a drive, or an alternate data stream
    ++i;
  }
}

const char* contained_rest(const char* path, const char* folder) {
  size_t folder_length = std::strlen(folder);
  // Example: folder "C:\App" and path "c:\app\bin\x.dll" give folder_length 6, path[6] is "\" and
  // the rest is "bin\x.dll"; a path no longer than the folder plus one separator has no rest and
  // is refused.
  if (ends_with_separator(folder)) --folder_length;
  if (folder_length == 0 || std::strlen(path) <= folder_length + 1 ||
      !equals_ignoring_ascii_case(path, folder, folder_length) ||
      !is_separator(path[folder_length])) {
    return nullptr;
  }
  // The match must end on a character boundary of `path` itself.
  size_t i = 0;
  while (i < folder_length) i += is_lead_byte(path[i]) ? 2 : 1;
  // The walk overshoots when a lead byte sits at folder_length - 1, so the byte matched as a
  // separator was that character's second byte.
  if (i != folder_length) return nullptr;
  const char* rest = path + folder_length + 1;
  return is_contained_name(rest) ? rest : nullptr;
}

}  // namespace installer
