/*
 * Reads back what the actions left behind: registry values through the API, and the output of a
 * child process such as reg.exe through a pipe. read_text narrows read_value to a NUL-terminated
 * string and returns no value on any mismatch. reg_query_line narrows run_and_capture to the
 * single output line that names the requested value, and returns an empty string on failure.
 */
#include "readback.h"

#include <sstream>

#include "child_process.h"
#include "system/win_handles.h"

namespace installer {

std::optional<RegistryValue> read_value(HKEY root, const char* key, const char* name) {
  RegistryKey opened;
  if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, opened.out()) != ERROR_SUCCESS) return {};
  DWORD type = 0;
  DWORD size = 0;
  // The first query passes no buffer and gets the type and size. The second fills a buffer of that
  // size, and the data is then trimmed to the size actually returned.
  if (RegQueryValueExA(opened.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    return {};
  }
  RegistryValue value{type, std::string(size, '\0')};
  if (RegQueryValueExA(opened.get(), name, nullptr, &type,
                       reinterpret_cast<BYTE*>(value.data.data()), &size) != ERROR_SUCCESS) {
    return {};
  }
  value.data.resize(size);
  return value;
}

std::optional<std::string> read_text(HKEY root, const char* key, const char* name) {
  const auto value = read_value(root, key, name);
  // Only a REG_SZ value that ends in its NUL counts as text, and the NUL is dropped; a stored
  // "abc\0" reads as "abc".
  if (!value || value->type != REG_SZ || value->data.empty() || value->data.back() != '\0') {
    return {};
  }
  return value->data.substr(0, value->data.size() - 1);
}

bool key_exists(HKEY root, const char* key) {
  RegistryKey opened;
  return RegOpenKeyExA(root, key, 0, KEY_READ, opened.out()) == ERROR_SUCCESS;
}

std::optional<std::string> run_and_capture(const std::string& command_line) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return {};
  FileHandle reader(read_end);
  FileHandle writer(write_end);
  // The read end is made non-inheritable so that the child receives only the write end.
  SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);

  const panecast_test::ChildProcess::StandardHandles handles{GetStdHandle(STD_INPUT_HANDLE),
                                                             writer.get(), writer.get()};
  const panecast_test::ChildProcess program(command_line, &handles, CREATE_NO_WINDOW);
  if (!program.started()) return {};
  writer.reset();  // the child holds the only write end now, so reading ends with it

  std::string output;
  char chunk[4096];
  DWORD got = 0;
  // ReadFile fails or returns 0 bytes once every write end is closed, which happens when the child
  // exits.
  while (ReadFile(reader.get(), chunk, sizeof chunk, &got, nullptr) && got != 0) {
    output.append(chunk, got);
  }
  // Output is returned only if the child exits within 20 seconds.
  if (!program.WaitForExit(20000)) return {};
  return output;
}

std::string reg_query_line(const std::string& key, const std::string& name) {
  // Key and value name are quoted, since either may contain spaces.
  const auto output = run_and_capture("reg.exe query \"" + key + "\" /v \"" + name + "\"");
  if (!output) return {};
  std::istringstream lines(*output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    // Each line is split on whitespace, and the one whose first word is the value name is rejoined
    // with single spaces; "FriendlyName    REG_SZ    SampleGrabber" becomes "FriendlyName REG_SZ
    // SampleGrabber".
    if (!(words >> first) || first != name) continue;
    std::string reduced = first;
    for (std::string word; words >> word;) reduced += " " + word;
    return reduced;
  }
  return {};
}

}  // namespace installer
