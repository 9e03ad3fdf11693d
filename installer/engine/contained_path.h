// Names that the setup program reads from outside (a package's file and shortcut names,
// the program-menu folder name, the paths an uninstall log lists) and joins to a folder.
// Windows reads a path in many spellings: "\" and "/" alike, "." and ".." parts, trailing
// dots and spaces dropped from a part, drive and rooted forms, "\\?\" and "\\.\" prefixes,
// alternate data streams, device names. Rather than list the bad ones, a name is accepted
// only in a plain spelling that every one of those readings leaves where it stands: below
// the folder, naming a file or folder there.
#pragma once

#include <cstddef>

namespace installer {

// True for a non-empty name of parts separated by "\" or "/" where every part is
// non-empty, ends neither in "." nor in " ", holds no ":" (no drive, no stream), and is
// not a device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, CLOCK$, with or
// without an extension). Characters no file name may hold (wildcards, control
// characters) lead nowhere else: the file system refuses such a file itself, and the
// setup program reports it as a file it cannot create. Code page 936: a two-byte
// character is taken whole, so a second byte of 0x5C is not a separator; a first byte
// without a valid second byte refuses the name, since the system might read the byte
// after it alone.
bool is_contained_name(const char* name);

// The part of `path` below `folder` when `path` is `folder` (with or without a final
// separator), one separator, and a contained name; null otherwise. The folder is matched
// ignoring the case of ASCII letters only, so that no second byte is ever case-folded.
const char* contained_rest(const char* path, const char* folder);

}  // namespace installer
