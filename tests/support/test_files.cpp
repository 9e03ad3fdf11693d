/*
 * Locates the running program's folder and reads or writes whole files as raw bytes through binary
 * streams.
 */
#include "test_files.h"

#include <windows.h>

#include <fstream>
#include <iterator>

namespace panecast_test {

std::filesystem::path ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The istreambuf_iterator range copies every byte unformatted; a stream that failed to open
  // yields an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                              std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream truncates an existing file, and it is closed and flushed at the end of
  // this statement.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace panecast_test
