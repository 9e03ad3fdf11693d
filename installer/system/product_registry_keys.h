// Where the product's registry entries live under HKEY_LOCAL_MACHINE, shared by the
// writers and by their removal so that both name the same keys and value.
#pragma once

#include <windows.h>

namespace installer {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// "Software\Zelnor\<product_name>". Both key paths are false for an empty product name.
bool product_key_path(char (&out)[MAX_PATH]);
// "Software\Microsoft\Windows\CurrentVersion\Uninstall\<product_name>".
bool uninstall_key_path(char (&out)[MAX_PATH]);
// The Run value's name: the base name of main_exe. False when that is empty, which
// would name the Run key's default value instead of ours.
bool run_value_name(char (&out)[255]);

}  // namespace installer
