// The virtual printer, installed by the maker's printer library from the install folder.
#include "system/com_objects.h"
#include "system/install_dir_paths.h"
#include "system/module_export.h"
#include "system/system_actions.h"
#include "system/win_handles.h"

namespace installer {

bool install_virtual_printer() {
  ComApartment com;
  char path[MAX_PATH];
  if (!install_dir_path(path, "prnsetup.dll")) return false;
  LoadedModule printer_setup(LoadLibraryA(path));
  if (!printer_setup) return false;
  // Takes no arguments, so caller and callee agree on the stack whatever its convention;
  // what it returns means nothing to us.
  using InstallPrinter = void(WINAPI*)();
  const auto install = find_export<InstallPrinter>(printer_setup.get(), "InstallZelnorVPrinter");
  if (!install) return false;
  install();
  return true;
}

}  // namespace installer
