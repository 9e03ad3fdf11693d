// Calling a function of a library loaded by path, found by its exported name.
#pragma once

#include <windows.h>

namespace installer {

// The export `name` of `module` as a `Function` pointer, or null when it has none.
// The detour through a plain function pointer type keeps the cast well-defined.
template <typename Function>
Function find_export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace installer
