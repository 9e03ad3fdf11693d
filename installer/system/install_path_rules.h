// The rules an install folder typed on the folder page must meet that need no system
// call: its length, where its volume root ends, and what must follow that root. The
// drive-type and free-space questions are asked by validate_install_path.
#pragma once

#include <cstddef>

namespace installer {

// A typed path of this many characters or more is refused with a message: the folders
// and files below it would pass the 259-character path limit.
constexpr size_t kInstallPathLimit = 258;

// Walks the candidate volume roots of a typed path, shortest first: "C:\" for a drive
// path, then "\\server\", "\\server\share\" ... for a UNC path. The caller asks the
// system about each candidate and stops at the first real volume.
class VolumeRootSearch {
 public:
  // `path` must stay valid while the search is used; paths of kInstallPathLimit
  // characters or more yield no candidate.
  explicit VolumeRootSearch(const char* path);

  // Moves to the next candidate; false when there is none.
  bool Next();
  const char* root() const { return root_; }
  // The candidate is the whole path: there is nothing further to try.
  bool at_end() const { return at_end_; }
  // For the accepted candidate (false before the first): whether the path goes on to a folder below the root
  // (not the bare root, and no doubled backslash right after it).
  bool NamesFolderBelowRoot() const;

 private:
  const char* path_;
  size_t length_;
  size_t position_ = 2;  // where the search for the next '\' starts
  bool at_end_ = false;
  bool short_path_ = false;
  char root_[kInstallPathLimit + 1] = {};
};

// Whether `path` is absolute ("C:\...", or "\\server\share\..." for a network path) and,
// with "." and ".." taken into account, names a folder below its volume root. A folder
// given on a command line must pass this before anything is installed into it or removed
// from it: removing a whole install folder must never remove a whole volume.
bool names_folder_below_volume_root(const char* path);

}  // namespace installer
