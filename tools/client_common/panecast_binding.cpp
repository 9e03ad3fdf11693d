/*
 * Loads panecast.dll, binds each export listed by PANECAST_EXPORTS to its same-named member and
 * records the names not found; SharedWords then finds the library's "panecast" section in the
 * loaded image. Load must succeed before SharedWords is called.
 */
#include "panecast_binding.h"

#include <cstring>

bool PanecastDll::Load() {
  module = LoadLibraryA("panecast.dll");
  if (!module) return false;
  missing.clear();
#define PANECAST_BIND(ret, name, args)                                      \
  name = reinterpret_cast<name##Fn>(reinterpret_cast<void*>(GetProcAddress(module, #name))); \
  if (!name) missing += #name " ";
  PANECAST_EXPORTS(PANECAST_BIND)
#undef PANECAST_BIND
  return missing.empty();
}

void PanecastDll::Unload() {
  if (module) FreeLibrary(module);
  module = nullptr;
}

volatile uint32_t* PanecastDll::SharedWords() const {
  auto base = reinterpret_cast<const uint8_t*>(module);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++s) {
    // Section names fill exactly eight bytes, with no terminator when full, so an eight-byte
    // compare matches the whole name.
    if (std::strncmp(reinterpret_cast<const char*>(s->Name), "panecast", 8) == 0)
      return reinterpret_cast<volatile uint32_t*>(const_cast<uint8_t*>(base) + s->VirtualAddress);
  }
  return nullptr;
}
