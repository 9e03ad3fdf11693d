// The rule for names joined to a folder, against a model of how Windows reads a path,
// written apart from the rule: whatever name the rule accepts must, joined to a folder,
// resolve below it in the spelling it was written in, and name no device or stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/contained_path.h"

namespace {

// The parts of `name` as Windows splits it: at "\" and "/", two-byte code page 936
// characters taken whole. `colon` is set when a one-byte character is ":", which names a
// drive or a stream.
std::vector<std::string> split_parts(const std::string& name, bool& colon) {
  std::vector<std::string> parts(1);
  colon = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < name.size()) {
      parts.back() += name.substr(i, 2);
      ++i;
    } else if (c == '\\' || c == '/') {
      parts.emplace_back();
    } else {
      colon = colon || c == ':';
      parts.back() += name[i];
    }
  }
  return parts;
}

// What Windows makes of one part: trailing dots and spaces go.
std::string normalised(std::string part) {
  while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
  return part;
}

bool names_device(const std::string& part) {
  std::string stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"}) {
    if (stem == device) return true;
  }
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '0' && stem[3] <= '9';
}

// True when the path Windows resolves for folder + "\" + `name` is a file or folder below
// the folder, reached by exactly the parts written.
bool resolves_below_as_written(const std::string& name) {
  bool colon = false;
  const std::vector<std::string> parts = split_parts(name, colon);
  // A drive or a stream: the system reads something else than a name.
  if (name.empty() || colon) return false;
  for (const std::string& part : parts) {
    const std::string read = normalised(part);
    // A part the system changes, an empty one (rooted, UNC or doubled separators), a
    // climb or a device.
    if (read != part || read.empty() || read == "..") return false;
    if (names_device(read)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  const bool accepted = installer::is_contained_name(name.c_str());
  if (accepted && !resolves_below_as_written(name)) std::abort();

  // As a path below a folder, the same name is found again, or nothing.
  const std::string folder = "C:\\Program Files\\Zelnor";
  const std::string path = folder + "\\" + name;
  const char* rest = installer::contained_rest(path.c_str(), folder.c_str());
  if (accepted != (rest != nullptr)) std::abort();
  if (rest && std::strcmp(rest, name.c_str()) != 0) std::abort();

  // Any split of the input into a path and a folder is handled within its bounds.
  if (size > 1) {
    const size_t cut = data[0] % size;
    const std::string whole(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string first = whole.substr(0, cut).c_str();
    const std::string second = whole.substr(cut).c_str();
    installer::contained_rest(first.c_str(), second.c_str());
  }
  return 0;
}
