// Whether another program holds a file open: the install worker's check before it
// overwrites a file, and the uninstaller's in-use scan before it deletes anything.
#pragma once

namespace installer {

// Opens the existing file for reading and writing with no sharing, and closes it again.
// False when that is refused (in use, or not there).
bool opens_exclusively(const char* path);

}  // namespace installer
