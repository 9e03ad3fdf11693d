// Symbolic links for the tests of what the relay serves, made and removed the way each
// platform can.
#pragma once

#include <filesystem>

namespace relay_test {

// Makes `link` a symbolic link to the file `target`. False when this system would not:
// Windows makes one without administrator rights only in developer mode.
bool MakeFileLink(const std::filesystem::path& target, const std::filesystem::path& link);

// Removes the link `link` (not what it leads to), while its target still exists.
bool RemoveFileLink(const std::filesystem::path& link);

}  // namespace relay_test
