// One shell link (.lnk file) made through the shell's link object.
#include <shlobj.h>

#include <cstring>

#include "system/com_objects.h"
#include "system/install_dir_paths.h"
#include "system/separator_scan.h"
#include "system/system_actions.h"

namespace installer {
namespace {

// Tells the shell that the link's folder changed, so open views show the new link.
void notify_folder_changed(const char* link_path) {
  const size_t length = std::strlen(link_path);
  size_t last = length;
  for (size_t at = next_separator(link_path, 0, length); at < length;
       at = next_separator(link_path, at + 1, length)) {
    last = at;
  }
  if (last == length) return;
  char folder[MAX_PATH];
  std::memcpy(folder, link_path, last);
  folder[last] = '\0';
  SHChangeNotify(SHCNE_UPDATEDIR | SHCNE_INTERRUPT, SHCNF_PATHA | SHCNF_FLUSH, folder, nullptr);
}

}  // namespace

bool create_shell_link(const char* target, const char* link_path) {
  char working_folder[MAX_PATH];
  WCHAR wide_link[MAX_PATH];
  if (std::strlen(target) >= MAX_PATH || std::strlen(link_path) >= MAX_PATH ||
      !install_dir_folder(working_folder) ||
      !MultiByteToWideChar(CP_ACP, 0, link_path, -1, wide_link, MAX_PATH)) {
    return false;
  }

  ComInterface<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.out()))) {
    return false;
  }
  link->SetPath(target);
  link->SetWorkingDirectory(working_folder);

  ComInterface<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.out()))) return false;
  // A link that was not saved does not exist: it must not be listed for the uninstaller.
  if (FAILED(file->Save(wide_link, TRUE))) return false;
  file.reset();
  link.reset();

  notify_folder_changed(link_path);
  return true;
}

}  // namespace installer
