// The self-registering components the package carries: placed in the system folder,
// then asked to register themselves.
#include <optional>

#include "system/bounded_text.h"
#include "system/com_objects.h"
#include "system/install_dir_paths.h"
#include "system/module_export.h"
#include "system/system_actions.h"
#include "system/win_handles.h"

namespace installer {
namespace {

enum class Placing {
  kCopyWhenMissing,  // the package's copy stays in the install folder too
  kMoveWhenMissing,  // an existing system copy stays and is the one registered
};

struct ComponentRule {
  const char* file_name;
  bool in_apartment;  // registered with COM initialised on this thread
  Placing placing;
};

const ComponentRule& rule_for(Component component) {
  static const ComponentRule kRules[] = {
      {"ExecRelay.ocx", false, Placing::kCopyWhenMissing},
      {"znimgoleEx.dll", true, Placing::kMoveWhenMissing},
      {"zngrabber.ax", true, Placing::kMoveWhenMissing},
  };
  return kRules[static_cast<int>(component)];
}

bool place_component(Placing placing, const char* source, const char* destination) {
  if (GetFileAttributesA(destination) == INVALID_FILE_ATTRIBUTES) {
    return placing == Placing::kCopyWhenMissing ? CopyFileA(source, destination, TRUE)
                                                : MoveFileA(source, destination);
  }
  // An existing copy is never replaced: a move onto it fails and leaves both in place.
  if (placing == Placing::kMoveWhenMissing) MoveFileA(source, destination);
  return true;
}

bool call_register_server(const char* path) {
  LoadedModule module(LoadLibraryA(path));
  if (!module) return false;
  using RegisterServer = HRESULT(STDAPICALLTYPE*)();
  const auto register_server = find_export<RegisterServer>(module.get(), "DllRegisterServer");
  return register_server && SUCCEEDED(register_server());
}

}  // namespace

bool register_component(Component component) {
  const ComponentRule& rule = rule_for(component);
  std::optional<ComApartment> com;
  if (rule.in_apartment) com.emplace();

  char source[MAX_PATH];
  char system[MAX_PATH];
  char destination[MAX_PATH];
  if (!install_dir_path(source, rule.file_name) || !system_folder(system) ||
      !JoinText(destination, system, "\\") || !JoinText(destination, destination, rule.file_name) ||
      !place_component(rule.placing, source, destination)) {
    return false;
  }
  return call_register_server(destination);
}

}  // namespace installer
