/*
 * On POSIX, std::filesystem::canonical already follows every symbolic link.
 */
#include "real_path.h"

namespace panecast_relay {

std::filesystem::path RealPath(const std::filesystem::path& path, std::error_code& error) {
  return std::filesystem::canonical(path, error);
}

}  // namespace panecast_relay
