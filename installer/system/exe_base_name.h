// The name a program is known by in the Run key: its file name without folder and
// without anything from the first '.' on ("bin\player.new.exe" gives "player").
#pragma once

#include <cstddef>

namespace installer {

// Copies at most out_size - 1 bytes of the base name into `out`, zero-filled; false
// only when there is no room at all.
bool exe_base_name(const char* path, char* out, size_t out_size);

}  // namespace installer
