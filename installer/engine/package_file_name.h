// The file names a package carries are relative to the install folder. A name that
// would reach outside it (a root, a drive, "..") marks the package as corrupt.
#pragma once

namespace installer {

// True for a non-empty relative name whose "\"-separated parts are neither empty nor
// "." or "..", and which holds no ':' (no drive, no alternate stream). Code page 936
// aware: the second byte of a two-byte character is never taken for a separator.
bool is_safe_package_name(const char* name);

}  // namespace installer
