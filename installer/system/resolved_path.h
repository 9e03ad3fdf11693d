// The second half of the rule for names read from outside (engine/contained_path.h): the
// joined path is handed to the system's own path resolution, and what the system makes of
// it must still lie below the folder. Whatever spelling the plain-name rule might miss,
// the file system opens only what this resolution names.
#pragma once

namespace installer {

// Whether the system resolves `path` to a place strictly below the place it resolves
// `folder` to (a final separator on `folder` is allowed). Device paths, other volumes and
// paths too long to resolve are not below.
bool resolves_below(const char* folder, const char* path);

// Whether `path` is `folder`, a separator and a contained name (is_contained_name), and the
// system resolves it below `folder`.
bool lies_inside(const char* path, const char* folder);

}  // namespace installer
