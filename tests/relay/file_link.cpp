#include "file_link.h"

#include <system_error>

#ifdef _WIN32
// Symbolic links came with Windows Vista; the rest of the build targets older Windows.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>

#include <string>

#include "wine_host.h"
#endif

namespace relay_test {

namespace fs = std::filesystem;

#ifdef _WIN32

// Wine 8 answers CreateSymbolicLinkW with success and makes no link, and deleting a
// link deletes the file it leads to. It does follow the host's own links as Windows
// follows its links: under Wine the host's ln and rm make and remove them.
namespace {

using panecast_test::UnderWine;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

bool MakeFileLink(const fs::path& target, const fs::path& link) {
  if (UnderWine()) {
    const std::string from = panecast_test::HostPath(target.string());
    const std::string at = panecast_test::HostPath(link.string());
    std::error_code error;
    return !from.empty() && !at.empty() &&
           panecast_test::RunHostCommand("ln -s " + Quoted(from) + " " + Quoted(at)) &&
           fs::exists(link, error);
  }
  std::error_code error;
  return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
         fs::exists(link, error);
}

bool RemoveFileLink(const fs::path& link) {
  if (UnderWine()) {
    const std::string at = panecast_test::HostPath(link.string());
    std::error_code error;
    return !at.empty() && panecast_test::RunHostCommand("rm -f " + Quoted(at)) &&
           !fs::exists(link, error);
  }
  std::error_code error;
  return fs::remove(link, error);
}

#else

bool MakeFileLink(const fs::path& target, const fs::path& link) {
  std::error_code error;
  fs::create_symlink(target, link, error);
  return !error;
}

bool RemoveFileLink(const fs::path& link) {
  std::error_code error;
  return fs::remove(link, error);
}

#endif

}  // namespace relay_test
