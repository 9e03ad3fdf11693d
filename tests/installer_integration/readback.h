// Reading back what the system-integration actions left behind: registry values through
// the API and through the system's own "reg.exe", and the output of other programs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace installer {

struct RegistryValue {
  DWORD type = REG_NONE;
  std::string data;  // the stored bytes, terminator included
};

std::optional<RegistryValue> read_value(HKEY root, const char* key, const char* name);
// The text of a REG_SZ value without its terminator, or nullopt when it is missing or
// of another type or not terminated.
std::optional<std::string> read_text(HKEY root, const char* key, const char* name);
bool key_exists(HKEY root, const char* key);

// Runs the Windows program `command_line` and returns what it wrote to its standard
// output; nullopt when it could not be started or did not end within 20 seconds.
std::optional<std::string> run_and_capture(const std::string& command_line);

// The line of "reg.exe query <key> /v <name>" output that holds the value, reduced to
// "<name> <type> <data>" with single spaces; empty when reg.exe did not list it.
std::string reg_query_line(const std::string& key, const std::string& name);

}  // namespace installer
