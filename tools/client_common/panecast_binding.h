// Loads panecast.dll and binds its exports by name, as a conference client does.
// Shared by the reference client and the tests.
#pragma once

#include <windows.h>

#include <string>

#include "panecast_api.h"

struct PanecastDll {
#define PANECAST_MEMBER(ret, name, args) name##Fn name = nullptr;
  PANECAST_EXPORTS(PANECAST_MEMBER)
#undef PANECAST_MEMBER

  HMODULE module = nullptr;
  std::string missing;  // names that GetProcAddress did not find

  bool Load();
  void Unload();
  // The library's shared data section, found through the loaded image's section table.
  volatile uint32_t* SharedWords() const;
};
