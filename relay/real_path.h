// Where a path really leads: the file or folder it names with every link on the way
// (symbolic links, and on Windows junctions too) followed, so that a check that a file
// lies inside a folder holds for what would actually be opened.
#pragma once

#include <filesystem>
#include <system_error>

namespace panecast_relay {

std::filesystem::path RealPath(const std::filesystem::path& path, std::error_code& error);

}  // namespace panecast_relay
