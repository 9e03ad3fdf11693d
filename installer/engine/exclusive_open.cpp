/*
 * Tests whether a file opens for reading and writing with share mode 0, which any other open
 * handle refuses.
 */
#include "engine/exclusive_open.h"

#include <windows.h>

#include "system/win_handles.h"

namespace installer {

bool opens_exclusively(const char* path) {
  FileHandle file(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(file);
}

}  // namespace installer
