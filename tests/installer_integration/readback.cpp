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
  SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);

  const panecast_test::ChildProcess::StandardHandles handles{GetStdHandle(STD_INPUT_HANDLE),
                                                             writer.get(), writer.get()};
  const panecast_test::ChildProcess program(command_line, &handles, CREATE_NO_WINDOW);
  if (!program.started()) return {};
  writer.reset();  // the child holds the only write end now, so reading ends with it

  std::string output;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(reader.get(), chunk, sizeof chunk, &got, nullptr) && got != 0) {
    output.append(chunk, got);
  }
  if (!program.WaitForExit(20000)) return {};
  return output;
}

std::string unix_path(const std::string& path) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  const auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  WCHAR wide[MAX_PATH];
  if (!to_unix || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return {};
  char* converted = to_unix(wide);
  if (!converted) return {};
  std::string out = converted;
  HeapFree(GetProcessHeap(), 0, converted);
  return out;
}

std::optional<std::string> run_unix_command(const std::string& command) {
  char temp[MAX_PATH];
  char output_file[MAX_PATH];
  if (!GetTempPathA(sizeof temp, temp) || !GetTempFileNameA(temp, "unx", 0, output_file)) return {};
  DeleteFileA(output_file);
  const std::string output = unix_path(output_file);
  if (output.empty()) return {};
  std::string line = "/bin/sh -c \"" + command + " >'" + output + ".part' 2>/dev/null; mv '" +
                     output + ".part' '" + output + "'\"";
  const panecast_test::ChildProcess shell(line);
  if (!shell.started()) return {};
  for (int waited = 0; waited < 20000; waited += 20) {
    FileHandle file(CreateFileA(output_file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      Sleep(20);
      continue;
    }
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got != 0) text.append(chunk, got);
    file.reset();
    DeleteFileA(output_file);
    return text;
  }
  return {};
}

std::string reg_query_line(const std::string& key, const std::string& name) {
  const auto output = run_and_capture("reg.exe query \"" + key + "\" /v \"" + name + "\"");
  if (!output) return {};
  std::istringstream lines(*output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first != name) continue;
    std::string reduced = first;
    for (std::string word; words >> word;) reduced += " " + word;
    return reduced;
  }
  return {};
}

}  // namespace installer
